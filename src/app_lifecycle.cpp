#include "app_lifecycle.h"

#include "app_state.h"
#include "assistant_tools/tool_calls.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"
#include "companion/companion_start.h"
#include "companion/event_audience.h"
#include "companion/event_link.h"
#include "database/db/database.h"
#include "database/db/settings_store.h"
#include "database/store_startup.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "reminders/reminder_alert.h"
#include "reminders/reminder_clock.h"
#include "shell/shell.h"
#include "util/log.h"
#include "windows/character_settings.h"
#include "windows/tray.h"
#include "windows/window_factory.h"
#include "windows/window_table.h"

namespace velkora {

namespace {

constexpr const char* database_file_name = "velkora.db";
// Reminders that came due while the app was closed wait this long at start, so that the
// character window is open and the service linked to say them.
constexpr std::chrono::seconds reminder_first_look{5};

// Blocks until the service's tree has ended; the link is not reopened meanwhile.
void end_companion_now(AppState& app) {
  if (app.reminder_clock) app.reminder_clock->stop();
  app.companion_endpoint->stop();
  app.event_link->let_go();
  app.companion_process->kill();
}

}  // namespace

Result<void> setup_application(AppState& app) {
  auto paths = platform::app_paths();
  if (!paths) return paths.take_error();
  const auto database_path = paths->database_dir / database_file_name;
  log_line("Database path: " + debug_quoted(database_path.string()));

  auto store = open_store(database_path);
  if (!store) return fail("Failed to initialize database: " + store.error());
  app.database = std::move(store->database);
  app.startup_notice = std::move(store->notice);
  apply_stored_click_through(app);
  if (auto log = platform::make_private(paths->log_dir / "python.log"); !log)
    log_error_line(log.error());

  const std::uint16_t port = backend_port_or_default(*app.database);
  log_line("Backend port: " + std::to_string(port));

  app.companion_endpoint = std::make_shared<CompanionEndpoint>();
  app.event_audience = std::make_shared<EventAudience>(app.shell);
  app.event_link = std::make_shared<EventLink>(
      app.runtime.get_executor(), app.event_audience,
      [&app](ToolCall call) { answer_tool_call(app, std::move(call)); });
  app.reminder_clock = std::make_shared<ReminderClock>(
      app.runtime.get_executor(), app.database,
      [&app](const Reminder& reminder, bool late) { alert_reminder(app, reminder, late); });
  app.reminder_clock->start(reminder_first_look);
  app.companion_process = std::make_shared<CompanionProcess>();
  start_companion_at_launch(app, port);  // does not wait for the service; failures are logged only

  auto tray = app.shell.create_tray(make_tray_handlers(app));
  if (!tray) return tray;
  return create_window(app, std::string(main_window_label));
}

void hide_instead_of_closing(AppState& app, const std::string& label) {
  log_line("Window close requested → hide instead");
  (void)app.shell.hide(label);
}

void focus_main_window_for_second_launch(AppState& app) {
  log_line("Another instance detected, focusing existing window");
  const std::string label(main_window_label);
  if (!app.shell.has_window(label)) return;
  (void)app.shell.show(label);
  (void)app.shell.focus(label);  // asked even when showing failed
}

void quit_application(AppState& app) {
  log_line("App exiting → killing Python service");
  // No service to end when quit comes before setup started one.
  if (app.companion_process) end_companion_now(app);
  app.shell.exit(0);
}

void kill_service_on_exit(AppState& app) {
  if (!app.companion_process) return;  // setup ended before the service was started
  log_line("App exit → killing Python service");
  end_companion_now(app);  // nothing left to kill after a quit
}

}  // namespace velkora
