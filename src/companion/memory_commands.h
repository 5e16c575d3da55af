#pragma once
// Commands that carry the memory panel's requests to the companion service's /memories routes.
// Each answers the service's JSON answer as it stands, or the page's error text (see
// request_json_for_page): the service checks the fields and says what to fix.

#include "command_table.h"

namespace velkora {

// {"query", "limit"}: {"items": [memory item...]}, newest first, text containing `query`.
CommandTask get_memories_command(CommandContext ctx);
// {"memory": {"text", "kind"?, "importance"?}}: the stored item.
CommandTask add_memory_command(CommandContext ctx);
// {"id", "memory": {"text"?, "kind"?, "importance"?}}: the changed item.
CommandTask update_memory_command(CommandContext ctx);
// {"id"}: {"deleted": 1}.
CommandTask delete_memory_command(CommandContext ctx);
// Forgets every item: {"deleted": count}.
CommandTask forget_memories_command(CommandContext ctx);
// {"exported_at", "items"}: every item.
CommandTask export_memories_command(CommandContext ctx);
// {"enabled", "embeddings", "embedding_model"}.
CommandTask get_memory_settings_command(CommandContext ctx);
// {"settings": {"enabled"?, "embeddings"?, "embedding_model"?}}: the settings now in force.
CommandTask set_memory_settings_command(CommandContext ctx);

}  // namespace velkora
