#pragma once
// When a companion service that ended on its own is started again: 1 s after the end, the wait
// doubling with each restart up to 30 s, and at most 5 restarts in any 5 minutes; after that it
// stays stopped until someone starts it.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

namespace velkora {

inline constexpr int most_restarts = 5;
inline constexpr std::chrono::minutes restart_window{5};
inline constexpr std::chrono::seconds first_restart_delay{1};
inline constexpr std::chrono::seconds longest_restart_delay{30};

// Thread-safe.
class RestartPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  // For a restart wanted at `now`: the wait before it (the restart is counted), or none when the
  // restarts of the last 5 minutes are used up.
  std::optional<std::chrono::seconds> next_delay(Clock::time_point now);

  // A start asked for by someone: earlier restarts no longer count.
  void reset();

 private:
  std::mutex mutex_;                        // guards restarts_
  std::deque<Clock::time_point> restarts_;  // within the window, oldest first
};

}  // namespace velkora
