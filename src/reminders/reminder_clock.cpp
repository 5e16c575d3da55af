/*
 * Waits on a timer and passes stored reminders that are due to a callback. run() alternates
 * between waiting and fire_due(), which returns the next wait; reschedule() and stop() cancel the
 * timer to send the loop round early. All of this happens on one strand, so the timer and the
 * flags need no lock.
 */
#include "reminders/reminder_clock.h"

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "database/db/database.h"
#include "reminders/reminder_time.h"
#include "util/log.h"

namespace velkora {

namespace net = boost::asio;

ReminderClock::ReminderClock(const net::any_io_executor& executor,
                             std::shared_ptr<Database> database, ReminderFire fire)
    : strand_(net::make_strand(executor)),
      timer_(strand_),
      database_(std::move(database)),
      fire_(std::move(fire)) {}

void ReminderClock::start(std::chrono::milliseconds first_look) {
  // Both times are written before the spawn, since run() may begin on another thread at once.
  first_look_at_ = std::chrono::steady_clock::now() + first_look;
  started_at_ = unix_now();
  net::co_spawn(strand_, run(first_look), net::detached);
}

void ReminderClock::reschedule() {
  net::post(strand_, [self = shared_from_this()] { self->timer_.cancel(); });
}

void ReminderClock::stop() {
  net::post(strand_, [self = shared_from_this()] {
    // The loop checks this after each wait, so stopping works even if the timer had already run
    // out on its own.
    self->stopped_ = true;
    self->timer_.cancel();
  });
}

// Runs on strand_, so reschedule()'s cancel lands only while it waits.
net::awaitable<void> ReminderClock::run(std::chrono::milliseconds first_look) {
  // Keeps the clock alive while the loop runs: dropping the outside references does not end it,
  // stop() does.
  auto self = shared_from_this();
  std::chrono::milliseconds wait = first_look;
  for (;;) {
    timer_.expires_after(wait);
    boost::system::error_code ignored;  // cancelled: look again
    co_await timer_.async_wait(net::redirect_error(net::use_awaitable, ignored));
    if (stopped_) co_return;
    // A change before the first look leaves the late ones to the first look.
    if (const auto now = std::chrono::steady_clock::now(); first_pass_ && now < first_look_at_) {
      // With a first look at 5000 ms, a change after 2000 ms waits the remaining 3000 ms.
      wait = std::chrono::duration_cast<std::chrono::milliseconds>(first_look_at_ - now);
      continue;
    }
    wait = fire_due();
  }
}

std::chrono::milliseconds ReminderClock::fire_due() {
  const UnixSeconds now = unix_now();
  auto due = database_->due_reminders(utc_text(now));
  if (!due) {
    log_error_line("Reminders cannot be read: " + due.error());
    return longest_wait;
  }
  for (const Reminder& reminder : *due) {
    // For a clock started at second 1000, a reminder for 990 is late; one for 1100 is on time at
    // 1160 and late at 1161. An unreadable time counts as late.
    auto at = parse_utc_text(reminder.due_at);
    // Due before this run began: its time passed while the app was closed.
    const bool late = !at || *at < started_at_ || now - *at > late_after.count();
    // Marked before firing, so a reminder whose mark fails is not announced again on each pass.
    auto marked = database_->mark_reminder_done(reminder.id, late);
    if (!marked) log_error_line("Reminder " + std::to_string(reminder.id) + ": " + marked.error());
    if (marked && *marked) fire_(reminder, late);
  }
  first_pass_ = false;
  auto next = database_->next_reminder_due();
  if (!next || !*next) return longest_wait;
  auto at = parse_utc_text(**next);
  if (!at) return longest_wait;
  // Whole seconds are stored: wake just after the second begins.
  const auto wait = std::chrono::seconds(*at - unix_now()) + std::chrono::milliseconds(50);
  // A reminder due in 30 s gives 30.05 s, one in two hours 60 s, and one already past 50 ms.
  return std::clamp<std::chrono::milliseconds>(wait, std::chrono::milliseconds(50), longest_wait);
}

}  // namespace velkora
