/*
 * Sends a fired reminder out in several independent ways: an event to the audience, a speak
 * request to the service, a desktop notification and a change event through the shell.
 * alert_reminder() builds the text once and starts speech and notification as detached coroutines,
 * so it waits for neither and their failures can only go to the log. The announce functions pass
 * on store changes and, for changed reminders, also wake the clock.
 */
#include "reminders/reminder_alert.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "app_state.h"
#include "companion/event_audience.h"
#include "companion/event_link.h"
#include "companion/link_event.h"
#include "locale/ui_language.h"
#include "platform/desktop_notification.h"
#include "reminders/reminder_clock.h"
#include "reminders/reminder_time.h"
#include "shell/shell.h"
#include "util/blocking_task.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace net = boost::asio;

// What the character says, in the pages' language.
std::string spoken_text(const Reminder& reminder, bool late) {
  const bool chinese = system_ui_language() == chinese_language;
  if (!late) return (chinese ? "提醒：" : "Reminder: ") + reminder.text;
  auto due = parse_utc_text(reminder.due_at);
  // Cuts the time to minutes: 2025-03-04T09:05:00 would become 2025-03-04 09:05. A due time that
  // does not parse leaves this empty.
  const std::string when = due ? local_text(*due).substr(0, 16).replace(10, 1, " ") : "";
  return chinese ? "迟到的提醒（原定 " + when + "）：" + reminder.text
                 : "Late reminder (due " + when + "): " + reminder.text;
}

// Takes link and message by value, because the coroutine can outlive the call that spawned it.
net::awaitable<void> ask_service_to_speak(std::shared_ptr<EventLink> link, nlohmann::json message) {
  auto sent = co_await link->send(message);
  if (!sent) log_line("Reminder not spoken: " + sent.error());
}

// Only the first failure is logged: a desktop without the service stays without it.
std::atomic<bool> notification_failure_logged = false;

void notify_desktop(const std::string& title, const std::string& body) {
  auto shown = platform::show_desktop_notification(title, body);
  // exchange() returns the old value, so one of several threads failing together logs; a success
  // leaves the flag alone.
  if (!shown && !notification_failure_logged.exchange(true))
    log_line("Desktop notifications unavailable, skipped: " + shown.error());
}

net::awaitable<void> notify_quietly(std::string title, std::string body) {
  std::function<void()> work = [title = std::move(title), body = std::move(body)] {
    notify_desktop(title, body);
  };
  auto done = co_await run_blocking(std::move(work));
  if (!done) log_error_line(done.error());
}

}  // namespace

void alert_reminder(AppState& app, const Reminder& reminder, bool late) {
  const std::string text = spoken_text(reminder, late);
  log_line("Reminder " + std::to_string(reminder.id) + " fired" + (late ? " late" : ""));

  WSEvent event;
  event.type = reminder_event_type;
  event.text = text;
  event.data = {{"id", reminder.id}, {"late", late}, {"due_at", reminder.due_at}};
  app.event_audience->send(event);

  net::co_spawn(app.runtime,
                ask_service_to_speak(app.event_link, {{"type", "speak"}, {"text", text}}),
                net::detached);
  net::co_spawn(app.runtime, notify_quietly("Velkora", text), net::detached);
  // The clock needs no reschedule here: it looks up the next reminder itself after firing the due
  // ones.
  announce_store_change(app, reminders_changed_event);
}

void announce_store_change(AppState& app, const char* event) {
  app.shell.emit(event, nlohmann::ordered_json::object());
}

void announce_reminders_changed(AppState& app) {
  // Without a clock the pages are still told.
  if (app.reminder_clock) app.reminder_clock->reschedule();
  announce_store_change(app, reminders_changed_event);
}

}  // namespace velkora
