#pragma once
// The model's reminder tools: set one, list the pending ones, cancel one.

#include "command_table.h"

namespace velkora {

// when (ISO 8601, local time unless it carries an offset; later than now), text ->
// {"reminder_id", "due_local", "time_zone"}
CommandResult set_reminder_tool(const CommandContext& ctx);
// -> {"reminders": [{id, text, due_local, time_zone}...]}, the pending ones, soonest first
CommandResult list_reminders_tool(const CommandContext& ctx);
// reminder_id (int64) -> {"reminder_id", "status": "cancelled"}; fails unless it is pending
CommandResult cancel_reminder_tool(const CommandContext& ctx);

}  // namespace velkora
