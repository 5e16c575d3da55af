#pragma once
// Fires reminders at their time. One task on the runtime waits for the soonest pending reminder
// (at most a minute at a time, so a changed system clock is noticed), marks each due one done and
// hands it to `fire`. Reminders that came due while the app was closed fire at start, marked late.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "database/db/reminders.h"

namespace velkora {

class Database;

// `late`: it was due before the clock started (the app was closed then), or fired more than
// `late_after` after its time.
using ReminderFire = std::function<void(const Reminder& reminder, bool late)>;

// Shared by reference counting with its task; every member may be called from any thread.
class ReminderClock : public std::enable_shared_from_this<ReminderClock> {
 public:
  ReminderClock(const boost::asio::any_io_executor& executor, std::shared_ptr<Database> database,
                ReminderFire fire);

  // Starts the task: after `first_look` (time for the character window to open and the service
  // to link up), everything already due (late), then each one at its time.
  void start(std::chrono::milliseconds first_look);

  // The stored reminders changed: looks again for the soonest one.
  void reschedule();

  // Stops the task; nothing fires afterwards.
  void stop();

  static constexpr std::chrono::seconds longest_wait{60};
  static constexpr std::chrono::seconds late_after{60};

 private:
  boost::asio::awaitable<void> run(std::chrono::milliseconds first_look);
  // Fires what is due now; returns how long to wait for the next one.
  std::chrono::milliseconds fire_due();

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::asio::steady_timer timer_;  // used on strand_ only
  std::shared_ptr<Database> database_;
  ReminderFire fire_;
  bool stopped_ = false;    // on strand_ only
  bool first_pass_ = true;  // on strand_ only
  // Both set before the task starts.
  std::chrono::steady_clock::time_point first_look_at_;
  std::int64_t started_at_ = 0;  // Unix seconds
};

}  // namespace velkora
