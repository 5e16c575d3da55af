#pragma once
// Child processes that run in a process group of their own, so that a child can be ended together
// with every process it started, and that end when this process ends, however it ends.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"
#include "util/result.h"

namespace velkora::platform {

// The interpreter that runs Python scripts, looked up on the search path.
inline constexpr std::string_view python_interpreter = "python3";

// `stem` as the file name of an executable on this system (Windows would add ".exe").
std::string executable_file_name(std::string_view stem);

struct ProcessLaunch {
  std::string program;                 // a path, or a bare name looked up on the search path
  std::vector<std::string> arguments;  // after the program's own name
  std::filesystem::path output_file;   // standard output and error, appended; created if missing
  // Variables set for the child on top of this process's environment (replacing same-named ones).
  std::vector<std::pair<std::string, std::string>> environment = {};
  // A descriptor the child gets as number `passed_descriptor_number` (the caller keeps its own);
  // -1 for none.
  int passed_descriptor = -1;
};

inline constexpr int passed_descriptor_number = 3;

// A pipe whose two ends are closed on exec.
struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};
Result<Pipe> open_pipe();

// One started child. Not thread-safe: its owner serialises every call. Destroying it neither kills
// nor waits for the child.
class ChildProcess {
 public:
  explicit ChildProcess(int pid) : pid_(pid) {}

  int pid() const { return pid_; }

  // The exit code once the child has ended (128 + the signal's number when a signal ended it),
  // none while it runs. Never blocks; fails when the system cannot tell.
  Result<std::optional<int>> exit_code();

  // Sends SIGKILL to the child's whole process group.
  Result<void> kill_group();

  // Sends SIGKILL to the child alone; does nothing once the child has been waited for.
  Result<void> kill();

  // Blocks until the child has ended and returns its exit code as exit_code() does.
  Result<int> wait();

  // A new descriptor that becomes readable once the child has ended (a pidfd); fails once the
  // child has been waited for.
  Result<UniqueFd> exit_notice();

 private:
  int pid_;
  std::optional<int> ended_with_;  // set once the child has been reaped; its pid is then free
};

// Starts `launch` as the leader of a new session and process group (no controlling terminal),
// with standard input inherited, no other descriptor of this process but the passed one, and this
// process's environment plus `launch.environment`. The kernel kills the child when the thread that
// started it ends (PR_SET_PDEATHSIG): start children from threads that live as long as the
// process. Fails with the system's reason, e.g. "No such file or directory".
Result<ChildProcess> spawn_in_own_group(const ProcessLaunch& launch);

}  // namespace velkora::platform
