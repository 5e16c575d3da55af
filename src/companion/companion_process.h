#pragma once
// The companion service's child process: started from "bin" beside the executable, ended with
// every process it started.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/child_process.h"
#include "util/async_lock.h"

namespace velkora {

// The variable that hands the service its private token; never on the command line, never logged.
inline constexpr std::string_view service_token_variable = "VELKORA_SERVICE_TOKEN";

// Application-wide, shared by reference counting with the tasks that start and stop the service.
// Thread-safe: one lock guards the slot that holds the child (or nothing).
class CompanionProcess {
 public:
  // Spawns the service on `port`, `token` in its environment, its output appended to
  // "bin/python.log". On success holds the child (a child held before is released, not killed)
  // and returns true; a failure is logged. Returns at once: readiness is wait_until_ready's.
  bool start(std::uint16_t port, const std::string& token);

  // True while a held child has not exited; empties the slot when it finds the child exited.
  bool is_running();

  // The held child's exit code once it has exited; none without a child or while it runs.
  std::optional<int> exit_status();

  // Ends the held child's process tree, waits for the child and empties the slot; nothing when it
  // is empty. Blocks, holding the slot meanwhile: async callers go through run_blocking().
  void kill();

  // Held by each start (at launch and by start_python_backend) for its whole run, so two starts
  // never interleave and no started child is released while it still runs.
  AsyncLock starting;

 private:
  std::mutex mutex_;  // guards child_; held while the child is killed and awaited
  std::optional<platform::ChildProcess> child_;
};

}  // namespace velkora
