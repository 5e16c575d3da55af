#include "windows/window_factory.h"

#include <chrono>
#include <thread>

#include <boost/asio/post.hpp>

#include "app_state.h"
#include "shell/shell.h"
#include "util/log.h"
#include "windows/placement.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

// The platform puts the new main window somewhere first; moving it a moment later lands it in
// the corner once the window knows its monitor.
void move_main_window_to_corner(AppState& app) {
  boost::asio::post(app.runtime, [&shell = app.shell] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto monitor = shell.current_monitor(std::string(main_window_label));
    if (!monitor || !monitor->has_value()) return;
    (void)shell.set_physical_position(std::string(main_window_label),
                                      main_window_position(**monitor));
  });
}

}  // namespace

Result<void> create_window(AppState& app, const std::string& label) {
  log_line("create_window: " + label);
  auto spec = window_spec_for(label);
  if (!spec) return fail("Invalid window label: " + label);

  if (label == "note-management" && app.shell.has_window(std::string(main_window_label))) {
    auto monitor = app.shell.current_monitor(std::string(main_window_label));
    if (monitor && monitor->has_value()) spec->position = upper_right_position(**monitor);
  }

  auto built = app.shell.create_window(*spec);
  if (!built) return built;
  if (label == main_window_label) move_main_window_to_corner(app);
  return {};
}

Result<void> show_and_focus(AppState& app, const std::string& label) {
  auto shown = app.shell.show(label);
  if (!shown) return shown;
  return app.shell.focus(label);
}

}  // namespace velkora
