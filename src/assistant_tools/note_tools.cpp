/*
 * Command handlers that create, extend and search notes. Each one checks its arguments before it
 * asks for the database, and returns the first error it meets. The two that write announce the
 * change only after the store has accepted it, so a failed call announces nothing.
 */
#include "assistant_tools/note_tools.h"

#include "app_state.h"
#include "database/database_access.h"
#include "database/db/utf8.h"
#include "reminders/reminder_alert.h"
#include "util/json_read.h"

namespace velkora {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t max_title_bytes = 200;
constexpr std::size_t max_content_bytes = 20'000;
constexpr std::size_t max_query_bytes = 200;
// Counted in bytes: at three UTF-8 bytes for a common Chinese character, 600 bytes hold about 200
// of them.
constexpr std::size_t shown_content_bytes = 600;  // per found note: enough to answer from
constexpr std::int64_t found_notes = 10;
// As the note pages store a note left without a title.
constexpr const char* untitled = "无标题便签";
constexpr const char* new_note_color = "#fff9e6";

ordered_json note_id(std::int64_t id) { return {{"note_id", id}}; }

}  // namespace

CommandResult create_note_tool(const CommandContext& ctx) {
  auto title = ctx.args.get("title", json_read::string_up_to(max_title_bytes));
  if (!title) return title.take_error();
  auto content = ctx.args.get("content", json_read::string_up_to(max_content_bytes));
  if (!content) return content.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  // Only an empty title is replaced; one made of spaces is stored as given.
  auto id = (*db)->add_note({title->empty() ? untitled : *title, *content, new_note_color});
  if (!id) return id.take_error();
  announce_store_change(ctx.app, notes_changed_event);
  return note_id(*id);
}

CommandResult append_to_note_tool(const CommandContext& ctx) {
  auto id = ctx.args.int64("note_id");
  if (!id) return id.take_error();
  auto text = ctx.args.get("text", json_read::string_up_to(max_content_bytes));
  if (!text) return text.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  // There are two ways to fail here: an error from the store, or a successful call that returns
  // false because no note has this id. The second needs its own message, and neither reaches the
  // announcement.
  auto appended = (*db)->append_to_note(*id, *text);
  if (!appended) return appended.take_error();
  if (!*appended) return fail("没有 id 为 " + std::to_string(*id) + " 的便签");
  announce_store_change(ctx.app, notes_changed_event);
  return note_id(*id);
}

CommandResult search_notes_tool(const CommandContext& ctx) {
  auto query = ctx.args.get("query", json_read::string_up_to(max_query_bytes));
  if (!query) return query.take_error();
  // Reported in the form of an argument error, before the database is touched.
  if (query->empty()) return fail("invalid args `query` for command `search_notes`: empty");
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto notes = (*db)->search_notes(*query, found_notes);
  if (!notes) return notes.take_error();
  // Made an array explicitly because a default-constructed JSON value is null; a search without
  // matches thus answers {"notes":[]}.
  auto list = ordered_json::array();
  for (const Note& note : *notes) {
    // The content is shortened with utf8_prefix because a plain byte cut could split a character,
    // and dump() throws on invalid UTF-8 by default.
    list.push_back({{"id", note.id},
                    {"title", note.title},
                    {"content", std::string(utf8_prefix(note.content, shown_content_bytes))},
                    {"updated_at", note.updated_at}});
  }
  return ordered_json{{"notes", std::move(list)}};
}

}  // namespace velkora
