#pragma once
// Commands that talk to the companion service over HTTP: settings pushes and chat.

#include "command_table.h"

namespace velkora {

// {"key", "value"}: the service's answer {"data", "message", "success"}.
CommandTask set_setting_command(CommandContext ctx);
// Pushes every stored settings record the service needs; null.
CommandTask sync_all_settings_command(CommandContext ctx);
// {"message", "key"}: the reply text.
CommandTask chat_command(CommandContext ctx);

}  // namespace velkora
