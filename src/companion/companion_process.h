#pragma once
// The companion service's child process: started from "bin" beside the executable, ended with
// every process it started.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "companion/restart_policy.h"
#include "platform/child_process.h"
#include "platform/unique_fd.h"
#include "util/async_lock.h"

namespace velkora {

// The variable that hands the service its private token; never on the command line, never logged.
inline constexpr std::string_view service_token_variable = "VELKORA_SERVICE_TOKEN";

// What one start hands to the waits that follow it.
struct StartedCompanion {
  platform::UniqueFd ready_signal;  // the read end of the child's readiness pipe
  platform::UniqueFd exit_notice;   // readable once the child has ended; invalid when unwatchable
  std::uint64_t era = 0;            // CompanionProcess::era() right after this start
};

// Application-wide, shared by reference counting with the tasks that start and stop the service.
// Thread-safe: one lock guards the slot that holds the child (or nothing).
class CompanionProcess {
 public:
  // Spawns the service on `port`, `token` in its environment, its output appended to
  // "bin/python.log", the write end of a readiness pipe passed to it (named in VELKORA_READY_FD).
  // On success holds the child (a child held before is released, not killed) and returns what the
  // waits need; a failure is logged. Returns at once: readiness is wait_until_ready's.
  std::optional<StartedCompanion> start(std::uint16_t port, const std::string& token);

  // True while a held child has not exited.
  bool is_running();

  // Changes with every start and every kill (a stop, a new start, quit): what a start set going
  // stays wanted only while the era is the one that start began.
  std::uint64_t era();

  // For the watcher of the child started in `era`, once its exit notice fired: when that child is
  // still held (it ended on its own), empties the slot, ends what is left of its process group and
  // returns its exit code; none when it was killed or replaced meanwhile.
  std::optional<int> claim_unexpected_end(std::uint64_t era);

  // The held child's exit code once it has exited; none without a child or while it runs.
  std::optional<int> exit_status();

  // Ends the held child's process tree, waits for the child and empties the slot; only a new era
  // when it is empty. Blocks, holding the slot meanwhile: async callers go through run_blocking().
  void kill();

  // Held by each start (at launch and by start_python_backend) for its whole run, so two starts
  // never interleave and no started child is released while it still runs.
  AsyncLock starting;

  // How restarts after unexpected ends are spaced; reset by a start someone asked for.
  RestartPolicy restarts;

 private:
  std::mutex mutex_;  // guards child_ and era_; held while the child is killed and awaited
  std::optional<platform::ChildProcess> child_;
  std::uint64_t era_ = 0;
};

}  // namespace velkora
