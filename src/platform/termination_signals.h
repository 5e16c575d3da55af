#pragma once
// SIGTERM, SIGINT and SIGHUP (log-out, Ctrl+C, `kill`) end the app in order, so that it still ends
// its companion service, instead of dying where it stands and leaving the service running.

#include <functional>
#include <memory>

#include "util/result.h"

namespace velkora::platform {

class TerminationWatch {
 public:
  virtual ~TerminationWatch() = default;  // puts the previous signal handling back
};

// Calls `on_signal` once, on a thread of the watch's own, at the first of these signals. From then
// on they have their default effect again: a second Ctrl+C ends the process at once.
Result<std::unique_ptr<TerminationWatch>> watch_termination_signals(
    std::function<void()> on_signal);

}  // namespace velkora::platform
