#pragma once
// Command handlers for the notes pages: list, read, add, change and delete notes, and hear what
// start-up found in their store.

#include "command_table.h"

namespace velkora {

// page (int32), limit (int32) -> {"data": [note...], "total": n}
CommandResult get_notes_command(const CommandContext& ctx);
// id (int64) -> the note, or null when there is none
CommandResult get_note_command(const CommandContext& ctx);
// note {title, content, bg_color} -> the new note's id
CommandResult add_note_command(const CommandContext& ctx);
// id (int64), note {title?, content?, bg_color?, is_pinned?} -> null
CommandResult update_note_command(const CommandContext& ctx);
// id (int64) -> null
CommandResult delete_note_command(const CommandContext& ctx);
// ids (array of int64) -> null; deletes all of them or none
CommandResult batch_delete_notes_command(const CommandContext& ctx);
// -> what start-up has to tell the user about the store (a rebuilt one), or null
CommandResult get_startup_notice_command(const CommandContext& ctx);

}  // namespace velkora
