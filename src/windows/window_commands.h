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
// The calling page's solid region ("rects"), for click-through of the character window.
CommandResult set_input_region_command(const CommandContext& ctx);
// Whether the calling window wants the keyboard ("wanted"): its text input is open.
CommandResult set_keyboard_wanted_command(const CommandContext& ctx);

}  // namespace velkora
