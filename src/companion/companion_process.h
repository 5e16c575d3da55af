#pragma once
// The companion service's child process: started from "bin" beside the executable, watched until
// it accepts connections, ended with every process it started.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/child_process.h"
#include "util/async_lock.h"

namespace velkora {

struct AppState;

// Application-wide, shared by reference counting with the readiness watcher. Thread-safe: one
// lock guards the slot that holds the child (or nothing).
class CompanionProcess : public std::enable_shared_from_this<CompanionProcess> {
 public:
  // Spawns the service on `port` with its output appended to "bin/python.log". On success holds
  // the child (a child held before is released, not killed), records `port` as the service port
  // and starts a readiness watcher thread that pushes the stored settings once the service
  // answers. Failures are only logged. Returns at once.
  void start(const AppState& app, std::uint16_t port);

  // True while a held child has not exited; empties the slot when it finds the child exited.
  bool is_running();

  // The held child's exit code once it has exited; none without a child or while it runs.
  std::optional<int> exit_status();

  // Ends the held child's process tree, waits for the child and empties the slot; nothing when it
  // is empty. Blocks, holding the slot meanwhile: async callers go through run_blocking().
  void kill();

  // Held by each start_python_backend call for its whole run, so two starts never interleave
  // and no started child is released while it still runs.
  AsyncLock starting;

 private:
  std::mutex mutex_;  // guards child_; held while the child is killed and awaited
  std::optional<platform::ChildProcess> child_;
};

}  // namespace velkora
