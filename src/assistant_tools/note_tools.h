#pragma once
// The model's note tools. None deletes or overwrites a note: it can only add one, add to one and
// look notes up.

#include "command_table.h"

namespace velkora {

// title, content (strings) -> {"note_id"}; an empty title is stored as the pages' untitled one
CommandResult create_note_tool(const CommandContext& ctx);
// note_id (int64), text (string) -> {"note_id"}; fails for a note that does not exist
CommandResult append_to_note_tool(const CommandContext& ctx);
// query (string) -> {"notes": [{id, title, content (cut short), updated_at}...]}
CommandResult search_notes_tool(const CommandContext& ctx);

}  // namespace velkora
