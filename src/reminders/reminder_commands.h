#pragma once
// Command handlers for the reminders list of the note manager: list, add, change and cancel.

#include "command_table.h"

namespace velkora {

// -> [reminder...]: the pending ones soonest first, then the latest finished ones
CommandResult list_reminders_command(const CommandContext& ctx);
// reminder {text, when, time_zone?} -> the new reminder's id
CommandResult add_reminder_command(const CommandContext& ctx);
// id (int64), reminder {text?, when?, time_zone?} -> null; only a pending reminder changes
CommandResult update_reminder_command(const CommandContext& ctx);
// id (int64) -> null; only a pending reminder is cancelled
CommandResult cancel_reminder_command(const CommandContext& ctx);

}  // namespace velkora
