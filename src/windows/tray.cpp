/*
 * Turns tray events into shell calls on the character and settings windows. Each action first asks
 * whether its window exists and builds it if not; otherwise it shows, focuses or hides it. No
 * state is kept here, so what happens follows the shell's answers at that moment.
 */
#include "windows/tray.h"

#include "app_lifecycle.h"
#include "app_state.h"
#include "windows/window_factory.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

const std::string main_label(main_window_label);

void show_then_focus_dropping_failures(Shell& shell, const std::string& label) {
  (void)shell.show(label);
  (void)shell.focus(label);
}

void toggle_main_window(AppState& app) {
  if (!app.shell.has_window(main_label)) {
    (void)create_window(app, main_label);
    return;
  }
  auto visible = app.shell.is_visible(main_label);
  // The first test asks whether the query succeeded, the second reads its answer; only a definite
  // "not visible" leads to showing.
  if (visible && !*visible) {
    show_then_focus_dropping_failures(app.shell, main_label);
  } else {
    (void)app.shell.hide(main_label);  // also when the question failed
  }
}

void open_settings_window(AppState& app) {
  const std::string label = "setting";
  if (app.shell.has_window(label)) {
    show_then_focus_dropping_failures(app.shell, label);
  } else {
    (void)create_window(app, label);
  }
}

void bring_main_window_forward(AppState& app) {
  if (!app.shell.has_window(main_label)) {
    (void)create_window(app, main_label);
    return;
  }
  auto visible = app.shell.is_visible(main_label);
  if (visible && *visible) {
    (void)app.shell.focus(main_label);
  } else {
    show_then_focus_dropping_failures(app.shell, main_label);  // also when the question failed
  }
}

}  // namespace

// The handlers capture app by reference, so it must outlive them. A menu id that matches none of
// the three names does nothing.
TrayHandlers make_tray_handlers(AppState& app) {
  TrayHandlers handlers;
  handlers.on_menu = [&app](const std::string& entry_id) {
    if (entry_id == "toggle") {
      toggle_main_window(app);
    } else if (entry_id == "setting") {
      open_settings_window(app);
    } else if (entry_id == "quit") {
      quit_application(app);
    }
  };
  handlers.on_left_click = [&app] { bring_main_window_forward(app); };
  return handlers;
}

}  // namespace velkora
