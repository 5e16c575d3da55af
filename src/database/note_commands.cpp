/*
 * Turns command arguments into calls on the app's database and the outcomes back into JSON. The
 * note handlers share one order: read and check the arguments, fetch the database, make one call,
 * and return the first failure met. Bad arguments are therefore reported before the database is
 * asked for. Changes with nothing to give back answer null.
 */
#include "database/note_commands.h"

#include "database/database_access.h"

namespace velkora {

using nlohmann::ordered_json;

CommandResult get_notes_command(const CommandContext& ctx) {
  auto page = ctx.args.int32("page");
  if (!page) return page.take_error();
  auto limit = ctx.args.int32("limit");
  if (!limit) return limit.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto notes = (*db)->list_notes(*page, *limit);
  if (!notes) return notes.take_error();
  return to_json(*notes);
}

CommandResult get_note_command(const CommandContext& ctx) {
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto note = (*db)->get_note(*id);
  if (!note) return note.take_error();
  // Two layers are unwrapped: the Result was checked above, and the optional inside it is empty
  // when no note has this id, which is an answer and not an error.
  if (!*note) return ordered_json(nullptr);
  return to_json(**note);
}

CommandResult add_note_command(const CommandContext& ctx) {
  auto note = ctx.args.get("note", note_create_from_json);
  if (!note) return note.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto id = (*db)->add_note(*note);
  if (!id) return id.take_error();
  return ordered_json(*id);
}

CommandResult update_note_command(const CommandContext& ctx) {
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  // The converter runs inside the argument lookup, so a note that does not convert fails here,
  // before anything is changed.
  auto changes = ctx.args.get("note", note_update_from_json);
  if (!changes) return changes.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  if (auto done = (*db)->update_note(*id, *changes); !done) return done.take_error();
  return ordered_json(nullptr);
}

CommandResult delete_note_command(const CommandContext& ctx) {
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  if (auto done = (*db)->delete_note(*id); !done) return done.take_error();
  return ordered_json(nullptr);
}

CommandResult batch_delete_notes_command(const CommandContext& ctx) {
  auto ids = ctx.args.int64_array("ids");
  if (!ids) return ids.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  // The whole list goes down in one call; looping over delete_note() here would lose the
  // all-or-nothing outcome.
  if (auto done = (*db)->delete_notes(*ids); !done) return done.take_error();
  return ordered_json(nullptr);
}

CommandResult get_startup_notice_command(const CommandContext& ctx) {
  // Reads only the app state, so it can answer without the database.
  if (ctx.app.startup_notice.empty()) return ordered_json(nullptr);
  return ordered_json(ctx.app.startup_notice);
}

}  // namespace velkora
