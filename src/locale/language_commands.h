#pragma once
// The command through which pages learn the system's language.

#include "command_table.h"

namespace velkora {

// No arguments: "zh-CN" or "en", from the locale the application was started with.
CommandResult get_language_command(const CommandContext& ctx);

}  // namespace velkora
