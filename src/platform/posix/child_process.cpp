#include "platform/child_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace velkora::platform {
namespace {

std::string system_error(int code) { return std::strerror(code); }

int exit_code_of(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// `program` as a path: itself when it names one, else the first executable of that name on the
// search path. Looked up before the fork, since the child may not allocate.
Result<std::string> program_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* search = std::getenv("PATH");
  std::string_view dirs = search && *search ? search : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return fail(system_error(ENOENT));
    dirs.remove_prefix(colon + 1);
  }
}

// What the child does between fork and exec; only async-signal-safe calls.
struct ChildSetup {
  pid_t parent;
  int output;
  int passed;        // -1: none
  int report_error;  // closed on exec; the child writes its errno here when it cannot go on
  const char* path;
  char** argv;
  char** envp;
};

// Tells the parent why the child cannot go on, and ends it.
[[noreturn]] void give_up(int report_error) {
  const int code = errno;
  (void)!::write(report_error, &code, sizeof(code));
  ::_exit(127);
}

[[noreturn]] void become_child(const ChildSetup& setup) {
  if (::setsid() < 0) give_up(setup.report_error);
  // Ends with its parent; a parent already gone before this line is caught by the check after it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) give_up(setup.report_error);
  if (::getppid() != setup.parent) ::_exit(128 + SIGKILL);
  if (::dup2(setup.output, STDOUT_FILENO) < 0 || ::dup2(setup.output, STDERR_FILENO) < 0)
    give_up(setup.report_error);
  int first_closed = STDERR_FILENO + 1;
  if (setup.passed >= 0) {
    if (::dup2(setup.passed, passed_descriptor_number) < 0) give_up(setup.report_error);
    first_closed = passed_descriptor_number + 1;
  }
  // Sockets and files of this process (the web shell's listener among them) stay here; the error
  // report stays open until exec.
  if (::close_range(static_cast<unsigned>(first_closed), ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    give_up(setup.report_error);
  // An ignored or blocked signal would otherwise be inherited through exec.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  if (::sigaction(SIGPIPE, &default_action, nullptr) != 0) give_up(setup.report_error);
  sigset_t none;
  sigemptyset(&none);
  if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0) give_up(setup.report_error);
  ::execve(setup.path, setup.argv, setup.envp);
  give_up(setup.report_error);
}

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

Result<UniqueFd> ChildProcess::exit_notice() {
  if (ended_with_) return fail("the child has been waited for");
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (fd < 0) return fail(system_error(errno));
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return UniqueFd(fd);
}

Result<Pipe> open_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(system_error(errno));
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

Result<ChildProcess> spawn_in_own_group(const ProcessLaunch& launch) {
  const UniqueFd output(
      ::open(launch.output_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!output.valid()) return fail(launch.output_file.string() + ": " + system_error(errno));
  auto path = program_path(launch.program);
  if (!path) return path.take_error();
  // Above the numbers the child assigns, so that no dup2 there overwrites another.
  const UniqueFd output_copy(::fcntl(output.get(), F_DUPFD_CLOEXEC, 10));
  const UniqueFd passed(
      launch.passed_descriptor < 0 ? -1 : ::fcntl(launch.passed_descriptor, F_DUPFD_CLOEXEC, 10));
  if (!output_copy.valid() || (launch.passed_descriptor >= 0 && !passed.valid()))
    return fail(system_error(errno));
  auto report = open_pipe();
  if (!report) return report.take_error();

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const auto& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  auto environment = child_environment(launch.environment);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const ChildSetup setup{::getpid(),    output_copy.get(), passed.get(), report->write_end.get(),
                         path->c_str(), argv.data(),       envp.data()};
  // No signal handler of this process may run in the child before exec.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) become_child(setup);
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return fail(system_error(fork_error));

  report->write_end.reset();
  int child_error = 0;
  ssize_t got;
  do {
    got = ::read(report->read_end.get(), &child_error, sizeof(child_error));
  } while (got < 0 && errno == EINTR);
  ChildProcess child(pid);
  if (got == static_cast<ssize_t>(sizeof(child_error))) {  // exec did not happen
    (void)child.wait();
    return fail(system_error(child_error));
  }
  return child;
}

}  // namespace velkora::platform
