/*
 * Keeps the times of recent restarts; their number sets the next wait and, at the limit, the
 * refusal.
 */
#include "companion/restart_policy.h"

#include <algorithm>

namespace velkora {

std::optional<std::chrono::seconds> RestartPolicy::next_delay(Clock::time_point now) {
  std::lock_guard hold(mutex_);
  while (!restarts_.empty() && now - restarts_.front() >= restart_window) restarts_.pop_front();
  if (restarts_.size() >= static_cast<std::size_t>(most_restarts)) return std::nullopt;
  // With 0 to 4 restarts counted: 1, 2, 4, 8, 16 s.
  const auto delay = std::min(first_restart_delay * (1 << restarts_.size()), longest_restart_delay);
  restarts_.push_back(now);
  return delay;
}

void RestartPolicy::reset() {
  std::lock_guard hold(mutex_);
  restarts_.clear();
}

}  // namespace velkora
