#include "database/db/notes.h"

#include <limits>
#include <type_traits>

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
constexpr const char* insert_note =
    "INSERT INTO notes (title, content, bg_color, is_pinned, created_at, updated_at)\n"
    "VALUES (?, ?, ?, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)";
constexpr const char* update_title =
    "UPDATE notes SET title = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";
constexpr const char* update_content =
    "UPDATE notes SET content = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";
constexpr const char* update_bg_color =
    "UPDATE notes SET bg_color = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";
constexpr const char* update_is_pinned =
    "UPDATE notes SET is_pinned = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";
constexpr const char* delete_one = "DELETE FROM notes WHERE id = ?";

// A row of id, title, content, bg_color, is_pinned, created_at, updated_at; none when any
// column does not hold its type (is_pinned must also fit 32 bits).
std::optional<Note> read_note(const Statement& row) {
  auto id = row.column_int64(0);
  auto title = row.column_text(1);
  auto content = row.column_text(2);
  auto bg_color = row.column_text(3);
  auto is_pinned = row.column_int64(4);
  auto created_at = row.column_text(5);
  auto updated_at = row.column_text(6);
  if (!id || !title || !content || !bg_color || !is_pinned || !created_at || !updated_at)
    return std::nullopt;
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

// Runs one UPDATE of a single member when it was given.
template <class Value>
Result<void> update_member(sqlite3* db, const char* sql, std::int64_t id,
                           const std::optional<Value>& value) {
  if (!value) return {};
  auto statement = Statement::prepare(db, sql);
  if (!statement) return statement.take_error();
  if constexpr (std::is_same_v<Value, std::string>)
    statement->bind_text(1, *value);
  else
    statement->bind_int64(1, *value);
  return statement->bind_int64(2, id).run();
}

Result<void> delete_by_id(sqlite3* db, std::int64_t id) {
  auto statement = Statement::prepare(db, delete_one);
  if (!statement) return statement.take_error();
  return statement->bind_int64(1, id).run();
}

// Ends an open transaction after a failure; its own failure would hide the first one.
void roll_back(sqlite3* db) {
  if (sqlite3_get_autocommit(db) == 0) (void)execute(db, "ROLLBACK");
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
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const Note& note : page.data) data.push_back(to_json(note));
  nlohmann::ordered_json object;
  object["data"] = std::move(data);
  object["total"] = page.total;
  return object;
}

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

Result<NotePage> Database::list_notes(std::int32_t page, std::int32_t limit) {
  // 32-bit arithmetic as pages expect it, computed wide so that an overflow wraps instead of
  // being undefined. A negative offset is read by SQLite as 0, a negative limit as "no limit".
  const auto offset = static_cast<std::int32_t>((std::int64_t{page} - 1) * std::int64_t{limit});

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
  if (!row || !*row) return std::optional<Note>();
  return read_note(*select);
}

Result<std::int64_t> Database::add_note(const NoteCreate& note) {
  auto guard = connection_->lock();
  auto insert = Statement::prepare(guard.db(), insert_note);
  if (!insert) return insert.take_error();
  insert->bind_text(1, note.title).bind_text(2, note.content).bind_text(3, note.bg_color);
  if (auto done = insert->run(); !done) return done.take_error();
  return std::int64_t{sqlite3_last_insert_rowid(guard.db())};
}

Result<void> Database::update_note(std::int64_t id, const NoteUpdate& changes) {
  auto guard = connection_->lock();
  sqlite3* db = guard.db();
  if (auto done = update_member(db, update_title, id, changes.title); !done) return done;
  if (auto done = update_member(db, update_content, id, changes.content); !done) return done;
  if (auto done = update_member(db, update_bg_color, id, changes.bg_color); !done) return done;
  if (auto done = update_member(db, update_is_pinned, id, changes.is_pinned); !done) return done;
  return {};
}

Result<void> Database::delete_note(std::int64_t id) {
  auto guard = connection_->lock();
  return delete_by_id(guard.db(), id);
}

Result<void> Database::delete_notes(const std::vector<std::int64_t>& ids) {
  auto guard = connection_->lock();
  sqlite3* db = guard.db();
  if (auto begun = execute(db, "BEGIN DEFERRED"); !begun) return begun;
  for (std::int64_t id : ids) {
    if (auto done = delete_by_id(db, id); !done) {
      roll_back(db);  // the failure's text was taken before the rollback could replace it
      return done;
    }
  }
  if (auto committed = execute(db, "COMMIT"); !committed) {
    roll_back(db);
    return committed;
  }
  return {};
}

}  // namespace velkora
