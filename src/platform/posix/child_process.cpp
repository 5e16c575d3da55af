#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace velkora::platform {
namespace {

std::string system_error(int code) { return std::strerror(code); }

int exit_code_of(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Owns one descriptor for the lifetime of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// This process's environment with `added` set on top, as "NAME=value" strings.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& added) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const auto& variable) {
      return text.starts_with(variable.first + "=");
    });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

std::string executable_file_name(std::string_view stem) { return std::string(stem); }

Result<std::optional<int>> ChildProcess::exit_code() {
  if (ended_with_) return ended_with_;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done < 0) return fail(system_error(errno));
  if (done == 0) return std::optional<int>();
  ended_with_ = exit_code_of(status);
  return ended_with_;
}

Result<void> ChildProcess::kill_group() {
  if (::killpg(pid_, SIGKILL) != 0) return fail(system_error(errno));
  return {};
}

Result<void> ChildProcess::kill() {
  if (ended_with_) return {};  // reaped: the pid may already belong to another process
  if (::kill(pid_, SIGKILL) != 0) return fail(system_error(errno));
  return {};
}

Result<int> ChildProcess::wait() {
  if (ended_with_) return *ended_with_;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return fail(system_error(errno));
  ended_with_ = exit_code_of(status);
  return *ended_with_;
}

Result<ChildProcess> spawn_in_own_group(const ProcessLaunch& launch) {
  const FileDescriptor output(
      ::open(launch.output_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (output.get() < 0) return fail(launch.output_file.string() + ": " + system_error(errno));

  SpawnSettings settings;
  posix_spawn_file_actions_adddup2(&settings.actions_, output.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&settings.actions_, output.get(), STDERR_FILENO);
  // Sockets and files of this process (the web shell's listener among them) stay here.
  posix_spawn_file_actions_addclosefrom_np(&settings.actions_, STDERR_FILENO + 1);
  posix_spawnattr_setflags(&settings.attributes_,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // A blocked or ignored signal would otherwise be inherited through exec.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&settings.attributes_, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&settings.attributes_, &signals);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const auto& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  auto environment = child_environment(launch.environment);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, launch.program.c_str(), &settings.actions_,
                                    &settings.attributes_, argv.data(), envp.data());
  if (failed != 0) return fail(system_error(failed));
  return ChildProcess(pid);
}

}  // namespace velkora::platform
