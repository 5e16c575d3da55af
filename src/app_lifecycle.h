#pragma once
// The application's own reactions over its life: setup, close requests, a second launch, quit.
// All of them run on the UI thread.

#include <string>

#include "util/result.h"

namespace velkora {

struct AppState;

// Opens the database beside the executable, picks the service port, starts the companion service
// (without waiting for it), builds the tray and the character window. A failure is fatal for
// start-up and carries its reason.
Result<void> setup_application(AppState& app);

// Every close request hides the window instead; its page stays loaded.
void hide_instead_of_closing(AppState& app, const std::string& label);

// A later launch of the executable brings the character window forward.
void focus_main_window_for_second_launch(AppState& app);

// The tray's quit: kills the companion service, then ends the application with exit code 0.
void quit_application(AppState& app);

// After the event loop has ended, however it ended: kills the companion service if one runs.
void kill_service_on_exit(AppState& app);

}  // namespace velkora
