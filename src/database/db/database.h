#pragma once
// The application's database file: one connection, one lock, the settings and notes tables.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/db/connection.h"
#include "database/db/notes.h"
#include "database/db/reminders.h"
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
  // Adds `text` to the end of the note's content, on a line of its own unless the content is
  // empty; false when there is no such note.
  Result<bool> append_to_note(std::int64_t id, const std::string& text);
  // Up to `limit` notes whose title or content contains `query` (ASCII letters in any case),
  // most recently updated first.
  Result<std::vector<Note>> search_notes(const std::string& query, std::int64_t limit);

  // Up to `limit` reminders: the pending ones soonest first, then (unless `pending_only`) the
  // finished ones, latest first.
  Result<std::vector<Reminder>> list_reminders(std::int64_t limit, bool pending_only);
  // The reminder with `id`; none when it is missing or unreadable.
  Result<std::optional<Reminder>> get_reminder(std::int64_t id);
  // Stores a new pending reminder and returns its id.
  Result<std::int64_t> add_reminder(const ReminderCreate& reminder);
  // Changes a pending reminder; false when there is no pending reminder with `id`.
  Result<bool> update_reminder(std::int64_t id, const ReminderUpdate& changes);
  // Cancels a pending reminder; false when there is no pending reminder with `id`.
  Result<bool> cancel_reminder(std::int64_t id);
  // The pending reminders due at or before `now_utc` (UTC text), soonest first.
  Result<std::vector<Reminder>> due_reminders(const std::string& now_utc);
  // The due time of the soonest pending reminder, none when nothing is pending.
  Result<std::optional<std::string>> next_reminder_due();
  // Marks a pending reminder fired (late or on time); false when it was no longer pending.
  Result<bool> mark_reminder_done(std::int64_t id, bool late);

 private:
  explicit Database(ConnectionHandle connection) : connection_(std::move(connection)) {}

  ConnectionHandle connection_;
};

}  // namespace velkora
