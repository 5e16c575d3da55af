#pragma once
// Commands that let the pages read the conversation back from the companion service's stored
// history, and clear it.

#include "command_table.h"

namespace velkora {

// {"summary", "messages": [{"role", "content", "at"}...]}, oldest first; `at` in UTC, ISO 8601.
CommandTask get_conversation_command(CommandContext ctx);
// Forgets the conversation, summary included: {"deleted": count of messages}.
CommandTask clear_conversation_command(CommandContext ctx);

}  // namespace velkora
