#pragma once
// Carries one page call to its handler on the right thread and answers it exactly once.

#include <string>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace velkora {

struct AppState;

// Called by the shell on the UI thread. Unknown names (letter case counts) fail at once;
// UI-thread commands run before this returns; every other command runs as a task on the async
// runtime and replies from there.
void dispatch_command(AppState& app, const std::string& window_label, const std::string& name,
                      nlohmann::json args, CommandReply reply);

}  // namespace velkora
