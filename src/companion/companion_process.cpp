/*
 * Runs the service as a child process in its own group and keeps at most one child in a
 * mutex-guarded slot. start() opens a pipe, builds the launch, spawns, and hands back the pipe's
 * read end, the exit notice and a new era. The era decides who deals with a child's end: kill()
 * raises it, so a watcher holding an older number claims nothing. start() does not look at a child
 * already held, so callers take the `starting` lock first.
 */
#include "companion/companion_process.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/leftover_service.h"
#include "companion/readiness.h"
#include "platform/app_paths.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

constexpr const char* service_script = "run_server.py";
constexpr const char* service_executable_stem = "run_server";
constexpr const char* service_log = "python.log";

// The frozen service when it is there, otherwise the script run by the interpreter. A service of
// ours that an earlier run left behind is ended first: it would hold the port.
Result<platform::ProcessLaunch> service_launch(std::uint16_t port, const std::string& token,
                                               int ready_signal) {
  auto paths = platform::app_paths();
  if (!paths) return paths.take_error();
  const fs::path& bin = paths->service_dir;
  const fs::path frozen = bin / platform::executable_file_name(service_executable_stem);
  std::error_code unreadable;
  // The error_code overload does not throw; a path that cannot be examined counts as absent, and
  // the script is used.
  const bool frozen_present = fs::exists(frozen, unreadable) && !unreadable;
  const fs::path target = frozen_present ? frozen : bin / service_script;
  end_leftover_service(ServiceIdentity{target.string(), paths->service_data_dir.string()});

  log_line("Mode: PROD");
  log_line("Python directory: " + bin.string());
  log_line("Python path: " + target.string());
  log_line("Python port: " + std::to_string(port));

  platform::ProcessLaunch launch;
  launch.output_file = paths->log_dir / service_log;
  launch.arguments = {"--port", std::to_string(port), "--data-dir",
                      paths->service_data_dir.string()};
  launch.environment = {
      {std::string(service_token_variable), token},
      {std::string(ready_descriptor_variable), std::to_string(platform::passed_descriptor_number)}};
  // Only the descriptor's number is borrowed here: the pipe in start() owns it and must stay open
  // until the spawn.
  launch.passed_descriptor = ready_signal;
  if (target.extension() == ".py") {
    // The interpreter needs the script ahead of its options, giving "run_server.py --port <port>
    // --data-dir <dir>".
    launch.program = std::string(platform::python_interpreter);
    launch.arguments.insert(launch.arguments.begin(), target.string());
  } else {
    launch.program = target.string();
  }
  return launch;
}

}  // namespace

std::optional<StartedCompanion> CompanionProcess::start(std::uint16_t port,
                                                        const std::string& token) {
  auto pipe = platform::open_pipe();
  // Each step runs only if the one before it succeeded; otherwise its error is passed along, so
  // the single check on `child` covers pipe, launch and spawn.
  auto launch = pipe ? service_launch(port, token, pipe->write_end.get())
                     : Result<platform::ProcessLaunch>(pipe.take_error());
  auto child = launch ? platform::spawn_in_own_group(*launch)
                      : Result<platform::ChildProcess>(launch.take_error());
  if (!child) {
    log_error_line("Failed to start Python service: " + child.error());
    return std::nullopt;
  }
  log_line("Python service started, pid=" + std::to_string(child->pid()));
  record_service_pid(child->pid());
  auto exit_notice = child->exit_notice();
  // Not fatal: the start goes on with an invalid notice, and watch_companion() then does nothing.
  if (!exit_notice)
    log_error_line("The Python service's end cannot be watched: " + exit_notice.error());
  std::lock_guard hold(mutex_);
  child_ = std::move(child).value();
  ++era_;
  // Only the child holds the write end now: its exit closes the pipe.
  return StartedCompanion{std::move(pipe->read_end),
                          exit_notice ? std::move(*exit_notice) : platform::UniqueFd(), era_};
}

bool CompanionProcess::is_running() {
  std::lock_guard hold(mutex_);
  if (!child_) return false;
  auto code = child_->exit_code();
  return !code || !*code;  // when the system cannot tell, assume it still runs
}

std::uint64_t CompanionProcess::era() {
  std::lock_guard hold(mutex_);
  return era_;
}

std::optional<int> CompanionProcess::claim_unexpected_end(std::uint64_t era) {
  std::lock_guard hold(mutex_);
  // A child started in era 3 and then killed leaves era 4, so claiming era 3 yields nothing.
  if (era != era_ || !child_) return std::nullopt;
  auto code = child_->wait();  // its exit notice fired: this does not block
  (void)child_->kill_group();  // what it started must not outlive it
  child_.reset();
  forget_service_pid();
  // -1 stands for an exit code that could not be read; an empty optional would mean there was
  // nothing to claim.
  return code ? *code : -1;
}

std::optional<int> CompanionProcess::exit_status() {
  std::lock_guard hold(mutex_);
  if (!child_) return std::nullopt;
  auto code = child_->exit_code();
  // A failed query gives the same answer as a child still running.
  return code ? *code : std::nullopt;
}

void CompanionProcess::kill() {
  std::lock_guard hold(mutex_);
  // Raised even with an empty slot, so a restart waiting out its delay sees the change and gives
  // up.
  ++era_;
  if (!child_) return;
  auto child = *child_;
  child_.reset();
  const std::string pid = std::to_string(child.pid());
  log_line("Killing Python process tree, pid=" + pid);

  if (auto killed = child.kill_group(); killed) {
    log_line("taskkill succeeded for pid " + pid);
  } else {
    log_error_line("taskkill error: " + killed.error() + ", fallback to child.kill()");
    (void)child.kill();
  }
  (void)child.wait();
  // Forgotten only after the wait, once the process is gone.
  forget_service_pid();
  log_line("Python process fully terminated");
}

}  // namespace velkora
