#pragma once
// Builds the application's windows from the window table.

#include <optional>
#include <string>

#include "shell/shell.h"
#include "util/result.h"

namespace velkora {

struct AppState;

// Builds the window of `label` from the table's fixed rows; fails with "Invalid window label: "
// and the label for any other label, or with the shell's error. Any thread.
Result<void> create_window(AppState& app, const std::string& label);

// The work area of the monitor the character window is on; none without a character window or
// any work area.
std::optional<Rect> character_work_area(Shell& shell);

// Shows the window of `label`, then focuses it, stopping at the first failure.
Result<void> show_and_focus(AppState& app, const std::string& label);

}  // namespace velkora
