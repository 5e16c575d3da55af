/*
 * Stores, reads and searches notes, and converts them to and from JSON. The JSON readers check
 * incoming objects and build the NoteCreate or NoteUpdate that the Database methods take; rows
 * come back through read_note, and to_json writes them for the caller. Each Database method that
 * reaches SQLite takes the connection's lock first and holds it until it returns. The lock is not
 * recursive, so code running under it works on the raw connection and must not call another such
 * method.
 */
#include "database/db/notes.h"

#include <limits>

#include <sqlite3.h>

#include "database/db/database.h"
#include "database/db/statement.h"
#include "util/json_read.h"

namespace velkora {
namespace {

constexpr const char* select_page =
    "SELECT id, title, content, bg_color, is_pinned, created_at, updated_at\n"
    "FROM notes ORDER BY is_pinned DESC, updated_at DESC LIMIT ? OFFSET ?";
constexpr const char* count_notes = "SELECT COUNT(*) FROM notes";
constexpr const char* select_one =
    "SELECT id, title, content, bg_color, is_pinned, created_at, updated_at\n"
    "FROM notes WHERE id = ?";
// A new note starts unpinned. CURRENT_TIMESTAMP is UTC text and has one value within a statement,
// so both times start equal.
constexpr const char* insert_note =
    "INSERT INTO notes (title, content, bg_color, is_pinned, created_at, updated_at)\n"
    "VALUES (?, ?, ?, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)";
// One statement, so a crash or a failing disk leaves all of the changes or none of them. A member
// left unbound is NULL and keeps its stored value.
constexpr const char* update_members =
    "UPDATE notes SET title = COALESCE(?1, title), content = COALESCE(?2, content),\n"
    "bg_color = COALESCE(?3, bg_color), is_pinned = COALESCE(?4, is_pinned),\n"
    "updated_at = CURRENT_TIMESTAMP WHERE id = ?5";
constexpr const char* delete_one = "DELETE FROM notes WHERE id = ?";
// Adding b to the content a gives a, a line feed and b; adding it to empty content gives b alone.
// Done in SQL, the old content is never read out and written back.
constexpr const char* append_text =
    "UPDATE notes SET content = CASE WHEN content = '' THEN ?1 ELSE content || char(10) || ?1 "
    "END,\n"
    "updated_at = CURRENT_TIMESTAMP WHERE id = ?2";
// instr, not LIKE: the query's own % and _ are text, not wildcards.
constexpr const char* search =
    "SELECT id, title, content, bg_color, is_pinned, created_at, updated_at\n"
    "FROM notes WHERE instr(lower(title), lower(?1)) > 0 OR instr(lower(content), lower(?1)) > 0\n"
    "ORDER BY updated_at DESC, id DESC LIMIT ?2";

// A row of id, title, content, bg_color, is_pinned, created_at, updated_at; none when any
// column does not hold its type (is_pinned must also fit 32 bits).
std::optional<Note> read_note(const Statement& row) {
  // Columns are read by position, so the three SELECT lists above must keep this order.
  auto id = row.column_int64(0);
  auto title = row.column_text(1);
  auto content = row.column_text(2);
  auto bg_color = row.column_text(3);
  auto is_pinned = row.column_int64(4);
  auto created_at = row.column_text(5);
  auto updated_at = row.column_text(6);
  if (!id || !title || !content || !bg_color || !is_pinned || !created_at || !updated_at)
    return std::nullopt;
  // Must come before the cast below: 4294967296 would be narrowed to 0 and pass for an unpinned
  // note.
  if (*is_pinned < std::numeric_limits<std::int32_t>::min() ||
      *is_pinned > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return Note{*id,
              std::move(*title),
              std::move(*content),
              std::move(*bg_color),
              static_cast<std::int32_t>(*is_pinned),
              std::move(*created_at),
              std::move(*updated_at)};
}

// The caller must hold the connection's lock. delete_note uses this directly, delete_notes inside
// its transaction.
Result<void> delete_by_id(sqlite3* db, std::int64_t id) {
  auto statement = Statement::prepare(db, delete_one);
  if (!statement) return statement.take_error();
  return statement->bind_int64(1, id).run();
}

}  // namespace

nlohmann::ordered_json to_json(const Note& note) {
  return nlohmann::ordered_json{
      {"id", note.id},
      {"title", note.title},
      {"content", note.content},
      {"bg_color", note.bg_color},
      {"is_pinned", note.is_pinned},
      {"created_at", note.created_at},
      {"updated_at", note.updated_at},
  };
}

nlohmann::ordered_json to_json(const NotePage& page) {
  // Made an array explicitly, so a page without notes gives [] and not null.
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const Note& note : page.data) data.push_back(to_json(note));
  nlohmann::ordered_json object;
  object["data"] = std::move(data);
  object["total"] = page.total;
  return object;
}

// The first bad member, in the order title, content, bg_color, gives the error. A pinned state is
// not read here, as insert_note sets it to 0.
Result<NoteCreate> note_create_from_json(const nlohmann::json& value) {
  if (auto object = json_read::expect_object(value, "a note object"); !object)
    return object.take_error();
  auto title = json_read::field(value, "title", json_read::string);
  if (!title) return title.take_error();
  auto content = json_read::field(value, "content", json_read::string);
  if (!content) return content.take_error();
  auto bg_color = json_read::field(value, "bg_color", json_read::string);
  if (!bg_color) return bg_color.take_error();
  return NoteCreate{std::move(*title), std::move(*content), std::move(*bg_color)};
}

// A member that is not given stays empty in the NoteUpdate, which update_note takes as "keep the
// stored value". An object with none of the four is accepted.
Result<NoteUpdate> note_update_from_json(const nlohmann::json& value) {
  if (auto object = json_read::expect_object(value, "an object of note changes"); !object)
    return object.take_error();
  auto title = json_read::optional_field(value, "title", json_read::string);
  if (!title) return title.take_error();
  auto content = json_read::optional_field(value, "content", json_read::string);
  if (!content) return content.take_error();
  auto bg_color = json_read::optional_field(value, "bg_color", json_read::string);
  if (!bg_color) return bg_color.take_error();
  auto is_pinned = json_read::optional_field(value, "is_pinned", json_read::int32);
  if (!is_pinned) return is_pinned.take_error();
  return NoteUpdate{std::move(*title), std::move(*content), std::move(*bg_color), *is_pinned};
}

// Page 3 of 20 notes starts at offset 40. Page 0 gives -20, which reads as 0 and so shows the
// first page again. Page 2147483647 with limit 2 gives 4294967292, which wraps to -4 and also
// shows the first page.
Result<NotePage> Database::list_notes(std::int32_t page, std::int32_t limit) {
  // 32-bit arithmetic as pages expect it, computed wide so that an overflow wraps instead of
  // being undefined. A negative offset is read by SQLite as 0, a negative limit as "no limit".
  const auto offset = static_cast<std::int32_t>((std::int64_t{page} - 1) * std::int64_t{limit});

  // One lock covers both queries, so no other user of this connection can change the notes between
  // the page and its total. Declared before the statements, it is also destroyed after them.
  auto guard = connection_->lock();
  auto select = Statement::prepare(guard.db(), select_page);
  if (!select) return select.take_error();
  select->bind_int64(1, limit).bind_int64(2, offset);

  NotePage result;
  for (;;) {
    auto row = select->step();
    if (!row || !*row) break;  // a failing step ends the page with the rows read so far
    if (auto note = read_note(*select)) result.data.push_back(std::move(*note));
  }

  auto count = Statement::prepare(guard.db(), count_notes);
  if (!count) return count.take_error();
  auto row = count->step();
  if (!row) return row.take_error();
  // The count query must yield a row holding an integer; anything else becomes the failure below,
  // not a total of 0.
  auto total = *row ? count->column_int64(0) : std::nullopt;
  if (!total) return fail("Counting the notes gave no number");
  result.total = *total;
  return result;
}

Result<std::optional<Note>> Database::get_note(std::int64_t id) {
  auto guard = connection_->lock();
  auto select = Statement::prepare(guard.db(), select_one);
  if (!select) return select.take_error();
  select->bind_int64(1, id);
  auto row = select->step();
  // A failing step is answered like a missing note, with none.
  if (!row || !*row) return std::optional<Note>();
  return read_note(*select);
}

Result<std::int64_t> Database::add_note(const NoteCreate& note) {
  auto guard = connection_->lock();
  auto insert = Statement::prepare(guard.db(), insert_note);
  if (!insert) return insert.take_error();
  insert->bind_text(1, note.title).bind_text(2, note.content).bind_text(3, note.bg_color);
  if (auto done = insert->run(); !done) return done.take_error();
  // The last row id belongs to the connection, not to the statement. Read after the lock was
  // released, it could be that of another thread's insert.
  return std::int64_t{sqlite3_last_insert_rowid(guard.db())};
}

Result<void> Database::update_note(std::int64_t id, const NoteUpdate& changes) {
  // With nothing to change, the note keeps its updated_at and the database is not touched.
  if (!changes.title && !changes.content && !changes.bg_color && !changes.is_pinned) return {};
  auto guard = connection_->lock();
  auto update = Statement::prepare(guard.db(), update_members);
  if (!update) return update.take_error();
  // These tests ask whether a value was given, not what it is: an empty title replaces the old
  // one, and is_pinned 0 unpins the note.
  if (changes.title) update->bind_text(1, *changes.title);
  if (changes.content) update->bind_text(2, *changes.content);
  if (changes.bg_color) update->bind_text(3, *changes.bg_color);
  if (changes.is_pinned) update->bind_int64(4, *changes.is_pinned);
  // An id without a note matches no row, and that is not a failure.
  return update->bind_int64(5, id).run();
}

Result<void> Database::delete_note(std::int64_t id) {
  auto guard = connection_->lock();
  return delete_by_id(guard.db(), id);
}

Result<void> Database::delete_notes(const std::vector<std::int64_t>& ids) {
  auto guard = connection_->lock();
  // The lambda uses delete_by_id because delete_note would lock the mutex this thread already
  // holds. An id listed twice does no harm: its second delete matches no row.
  return in_transaction(guard.db(), [&](sqlite3* db) -> Result<void> {
    for (std::int64_t id : ids) {
      // Handing the failure to in_transaction is what keeps the earlier deletes from staying.
      if (auto done = delete_by_id(db, id); !done) return done;
    }
    return {};
  });
}

Result<bool> Database::append_to_note(std::int64_t id, const std::string& text) {
  auto guard = connection_->lock();
  auto update = Statement::prepare(guard.db(), append_text);
  if (!update) return update.take_error();
  update->bind_text(1, text).bind_int64(2, id);
  if (auto done = update->run(); !done) return done.take_error();
  // Counts the rows matched by the update just run, so 0 means no such note. Like the last row id,
  // it belongs to the connection and must be read under the same lock.
  return sqlite3_changes(guard.db()) > 0;
}

Result<std::vector<Note>> Database::search_notes(const std::string& query, std::int64_t limit) {
  auto guard = connection_->lock();
  auto select = Statement::prepare(guard.db(), search);
  if (!select) return select.take_error();
  // The query is bound once, since both instr calls read ?1. A negative limit means no limit to
  // SQLite.
  select->bind_text(1, query).bind_int64(2, limit);
  std::vector<Note> found;
  for (;;) {
    auto row = select->step();
    // Unlike list_notes, a failing step drops the notes found so far and returns the error.
    if (!row) return row.take_error();
    if (!*row) return found;
    if (auto note = read_note(*select)) found.push_back(std::move(*note));
  }
}

}  // namespace velkora
