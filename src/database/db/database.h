#pragma once
// The application's database file: one connection, one lock, the settings and notes tables.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "database/db/connection.h"
#include "database/db/notes.h"
#include "util/result.h"

namespace velkora {

class Database {
 public:
  // Opens (creating when missing) the database file and makes sure its tables exist.
  static Result<std::shared_ptr<Database>> open(const std::filesystem::path& file);

  // A handle on the same connection and lock, for settings stores.
  ConnectionHandle connection() const { return connection_; }

  // Notes on page `page` (from 1) of `limit` notes, pinned first, most recently updated first;
  // unreadable rows are left out of the page but counted in the total.
  Result<NotePage> list_notes(std::int32_t page, std::int32_t limit);
  // The note with `id`; none when it is missing or unreadable.
  Result<std::optional<Note>> get_note(std::int64_t id);
  // Stores a new unpinned note and returns its id.
  Result<std::int64_t> add_note(const NoteCreate& note);
  // Changes all of the given members or, on any failure, none of them.
  Result<void> update_note(std::int64_t id, const NoteUpdate& changes);
  // Deletes the note with `id`; a missing note is not an error.
  Result<void> delete_note(std::int64_t id);
  // Deletes all of `ids` or, on any failure, none of them.
  Result<void> delete_notes(const std::vector<std::int64_t>& ids);

 private:
  explicit Database(ConnectionHandle connection) : connection_(std::move(connection)) {}

  ConnectionHandle connection_;
};

}  // namespace velkora
