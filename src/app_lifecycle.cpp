#include "app_lifecycle.h"

#include "app_state.h"
#include "database/db/database.h"
#include "database/db/settings_store.h"
#include "database/store_startup.h"
#include "platform/executable_path.h"
#include "platform/private_files.h"
#include "python_bridge/service_port.h"
#include "shell/shell.h"
#include "util/log.h"
#include "websocket/ws_link.h"
#include "windows/python_process_manager.h"
#include "windows/tray.h"
#include "windows/window_factory.h"
#include "windows/window_table.h"

namespace velkora {

namespace {
constexpr const char* database_file_name = "velkora.db";
}

Result<void> setup_application(AppState& app) {
  auto dir = platform::executable_dir();
  if (!dir) return dir.take_error();
  const auto database_path = *dir / database_file_name;
  log_line("Database path: " + debug_quoted(database_path.string()));

  auto store = open_store(database_path);
  if (!store) return fail("Failed to initialize database: " + store.error());
  app.database = std::move(store->database);
  app.startup_notice = std::move(store->notice);
  if (auto log = platform::make_private(*dir / "bin" / "python.log"); !log)
    log_error_line(log.error());

  const std::uint16_t port = backend_port_or_default(*app.database);
  log_line("Backend port: " + std::to_string(port));

  app.service_port = std::make_shared<ServicePort>();
  app.ws_link = std::make_shared<WsLink>();
  app.python = std::make_shared<PythonProcessManager>();
  app.python->start(app, port);  // does not wait for the service; failures are logged only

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
  // No service to end when quit comes before setup started one.
  if (app.python) app.python->kill();
  log_line("App exiting → killing Python service");
  if (app.python) app.python->kill();  // finds nothing left: the service ended above
  app.shell.exit(0);
}

void kill_service_on_exit(AppState& app) {
  if (!app.python) return;  // setup ended before the service was started
  log_line("App exit → killing Python service");
  app.python->kill();
}

}  // namespace velkora
