#include "windows/window_factory.h"

#include <chrono>
#include <thread>

#include <boost/asio/post.hpp>

#include "app_state.h"
#include "shell/shell.h"
#include "util/log.h"
#include "windows/character_settings.h"
#include "windows/placement.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

// The platform puts the new main window somewhere first; moving it a moment later lands it where
// it was left (or in the corner) once the window is on screen.
void move_main_window_to_its_place(AppState& app, Size size) {
  boost::asio::post(app.runtime, [&app, size] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto spot = character_position(saved_character_place(app), size, app.shell.work_areas());
    if (spot) (void)app.shell.move_window(std::string(main_window_label), *spot);
  });
}

}  // namespace

Result<void> create_window(AppState& app, const std::string& label) {
  log_line("create_window: " + label);
  auto spec = window_spec_for(label);
  if (!spec) return fail("Invalid window label: " + label);

  if (label == "note-management") {
    if (auto area = character_work_area(app.shell)) spec->position = upper_right_position(*area);
  }

  auto built = app.shell.create_window(*spec);
  if (!built) return built;
  if (label == main_window_label) move_main_window_to_its_place(app, spec->size);
  return {};
}

std::optional<Rect> character_work_area(Shell& shell) {
  const auto positions = shell.window_positions();
  auto main = positions.find(std::string(main_window_label));
  if (main == positions.end()) return std::nullopt;
  return work_area_at(shell.work_areas(), main->second);
}

Result<void> show_and_focus(AppState& app, const std::string& label) {
  auto shown = app.shell.show(label);
  if (!shown) return shown;
  return app.shell.focus(label);
}

}  // namespace velkora
