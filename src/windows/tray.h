#pragma once
// What the tray icon's menu entries and left click do.

#include "shell/shell.h"

namespace velkora {

struct AppState;

// Handlers for the tray: "toggle" shows or hides the character window, "setting" opens the
// settings window, "quit" ends the application; a left click brings the character window forward.
// Window failures are dropped and the next step is still taken. UI thread.
TrayHandlers make_tray_handlers(AppState& app);

}  // namespace velkora
