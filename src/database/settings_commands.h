#pragma once
// Command handlers for the settings pages. `key` names the record ("ai_settings", ...); any other
// key fails with "Unknown settings type".

#include "command_table.h"

namespace velkora {

// key (string) -> the stored record, or null when none is stored
CommandResult get_settings_command(const CommandContext& ctx);
// key (string), settings (record) -> the stored row's id
CommandResult save_settings_command(const CommandContext& ctx);
// key (string), settings (record), id (int64, required but unused) -> null
CommandResult update_settings_command(const CommandContext& ctx);
// key (string), id (int64, required but unused) -> null
CommandResult delete_settings_command(const CommandContext& ctx);

}  // namespace velkora
