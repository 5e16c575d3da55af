#pragma once
// Commands that open windows or act on the calling window.

#include "command_table.h"

namespace velkora {

CommandResult open_window_command(const CommandContext& ctx);
CommandResult open_note_window_command(const CommandContext& ctx);
CommandResult show_window_command(const CommandContext& ctx);
CommandResult hide_window_command(const CommandContext& ctx);
CommandResult focus_window_command(const CommandContext& ctx);
CommandResult close_window_command(const CommandContext& ctx);
CommandResult toggle_window_command(const CommandContext& ctx);

}  // namespace velkora
