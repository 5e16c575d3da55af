#pragma once
// Builds the application's windows from the window table.

#include <string>

#include "util/result.h"

namespace velkora {

struct AppState;

// Builds the window of `label` from the table's fixed rows; fails with "Invalid window label: "
// and the label for any other label, or with the shell's error. Any thread.
Result<void> create_window(AppState& app, const std::string& label);

// Shows the window of `label`, then focuses it, stopping at the first failure.
Result<void> show_and_focus(AppState& app, const std::string& label);

}  // namespace velkora
