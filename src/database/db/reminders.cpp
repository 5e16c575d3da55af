/*
 * Stores reminders in SQLite and turns them into JSON. The Database methods here hold the
 * connection's lock for their whole run, prepare a statement, bind its values, and then read rows
 * through read_reminder() or report through changed_one() whether a row changed. A reminder can be
 * edited, cancelled or marked done only while its status is 'pending', since the UPDATE statements
 * test for that themselves. Due times are compared as text, which gives time order only because
 * they share one fixed-width UTC form.
 */
#include "database/db/reminders.h"

#include <sqlite3.h>

#include "database/db/database.h"
#include "database/db/statement.h"
#include "reminders/reminder_time.h"

namespace velkora {
namespace {

// The order of the columns is fixed by read_reminder(), which fetches them by position 0 to 7. The
// closing newline lets a WHERE or ORDER BY be appended directly.
constexpr const char* columns =
    "SELECT id, text, due_at, time_zone, status, late, created_at, fired_at FROM reminders\n";
// Pending ones first, soonest first; then the finished ones, the latest first.
constexpr const char* order =
    "ORDER BY status <> 'pending', CASE WHEN status = 'pending' THEN due_at END ASC, due_at DESC "
    "LIMIT ?";
constexpr const char* insert_reminder =
    "INSERT INTO reminders (text, due_at, time_zone) VALUES (?, ?, ?)";
// An unbound parameter is NULL in SQLite, so COALESCE falls back to the stored column: with only
// ?1 and the id bound, the text changes while due_at and time_zone stay.
constexpr const char* update_members =
    "UPDATE reminders SET text = COALESCE(?1, text), due_at = COALESCE(?2, due_at),\n"
    "time_zone = COALESCE(?3, time_zone), updated_at = CURRENT_TIMESTAMP\n"
    "WHERE id = ?4 AND status = 'pending'";
constexpr const char* cancel_one =
    "UPDATE reminders SET status = 'cancelled', updated_at = CURRENT_TIMESTAMP\n"
    "WHERE id = ? AND status = 'pending'";
constexpr const char* mark_done =
    "UPDATE reminders SET status = 'done', late = ?, fired_at = CURRENT_TIMESTAMP,\n"
    "updated_at = CURRENT_TIMESTAMP WHERE id = ? AND status = 'pending'";
// MIN over no rows still yields one row, holding NULL.
constexpr const char* earliest_pending =
    "SELECT MIN(due_at) FROM reminders WHERE status = 'pending'";

std::optional<Reminder> read_reminder(const Statement& row) {
  auto id = row.column_int64(0);
  auto text = row.column_text(1);
  auto due_at = row.column_text(2);
  auto time_zone = row.column_text(3);
  auto status = row.column_text(4);
  auto late = row.column_int64(5);
  auto created_at = row.column_text(6);
  // fired_at is not checked here because it stays empty until the reminder fires; an empty value
  // in another column makes the whole row unreadable.
  if (!id || !text || !due_at || !time_zone || !status || !late || !created_at) return std::nullopt;
  return Reminder{*id,
                  std::move(*text),
                  std::move(*due_at),
                  std::move(*time_zone),
                  std::move(*status),
                  *late != 0,
                  std::move(*created_at),
                  row.column_text(7)};
}

Result<std::vector<Reminder>> read_all(Statement& select) {
  std::vector<Reminder> reminders;
  for (;;) {
    auto row = select.step();
    if (!row) return row.take_error();
    if (!*row) return reminders;
    // A row that read_reminder() rejects is left out without an error, so the list can be shorter
    // than the number of rows stepped.
    if (auto reminder = read_reminder(select)) reminders.push_back(std::move(*reminder));
  }
}

// Runs a one-row change; true when a row was changed.
Result<bool> changed_one(sqlite3* db, Statement& statement) {
  if (auto done = statement.run(); !done) return done.take_error();
  // The count belongs to the connection and its latest change, so it has to be read before the
  // lock is released. It counts matched rows, even if the new values equal the old ones; 0 means
  // no pending row had that id.
  return sqlite3_changes(db) > 0;
}

}  // namespace

nlohmann::ordered_json to_json(const Reminder& reminder) {
  // Text that does not parse as a UTC time is shown unconverted as due_local instead of failing
  // the whole object.
  auto due = parse_utc_text(reminder.due_at);
  return nlohmann::ordered_json{
      {"id", reminder.id},
      {"text", reminder.text},
      {"due_at", reminder.due_at},
      {"due_local", due ? local_text(*due) : reminder.due_at},
      {"time_zone", reminder.time_zone},
      {"status", reminder.status},
      {"late", reminder.late},
      {"created_at", reminder.created_at},
      {"fired_at", reminder.fired_at ? nlohmann::ordered_json(*reminder.fired_at)
                                     : nlohmann::ordered_json(nullptr)},
  };
}

nlohmann::ordered_json to_json(const std::vector<Reminder>& reminders) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& reminder : reminders) list.push_back(to_json(reminder));
  return list;
}

Result<std::vector<Reminder>> Database::list_reminders(std::int64_t limit, bool pending_only) {
  auto guard = connection_->lock();
  const std::string sql =
      std::string(columns) + (pending_only ? "WHERE status = 'pending'\n" : "") + order;
  auto select = Statement::prepare(guard.db(), sql);
  if (!select) return select.take_error();
  // SQLite treats a negative limit as no limit.
  select->bind_int64(1, limit);
  return read_all(*select);
}

Result<std::optional<Reminder>> Database::get_reminder(std::int64_t id) {
  auto guard = connection_->lock();
  auto select = Statement::prepare(guard.db(), std::string(columns) + "WHERE id = ?");
  if (!select) return select.take_error();
  select->bind_int64(1, id);
  auto row = select->step();
  if (!row) return row.take_error();
  if (!*row) return std::optional<Reminder>();
  // An unreadable row gives an empty result here, the same as an id with no row.
  return read_reminder(*select);
}

Result<std::int64_t> Database::add_reminder(const ReminderCreate& reminder) {
  auto guard = connection_->lock();
  auto insert = Statement::prepare(guard.db(), insert_reminder);
  if (!insert) return insert.take_error();
  insert->bind_text(1, reminder.text)
      .bind_text(2, reminder.due_at)
      .bind_text(3, reminder.time_zone);
  if (auto done = insert->run(); !done) return done.take_error();
  // Read under the same lock as the insert, as another insert on this connection would replace the
  // id.
  return std::int64_t{sqlite3_last_insert_rowid(guard.db())};
}

Result<bool> Database::update_reminder(std::int64_t id, const ReminderUpdate& changes) {
  auto guard = connection_->lock();
  auto update = Statement::prepare(guard.db(), update_members);
  if (!update) return update.take_error();
  if (changes.text) update->bind_text(1, *changes.text);
  if (changes.due_at) update->bind_text(2, *changes.due_at);
  if (changes.time_zone) update->bind_text(3, *changes.time_zone);
  // With no member given, the update still succeeds on a pending reminder and only renews
  // updated_at.
  update->bind_int64(4, id);
  return changed_one(guard.db(), *update);
}

Result<bool> Database::cancel_reminder(std::int64_t id) {
  auto guard = connection_->lock();
  auto cancel = Statement::prepare(guard.db(), cancel_one);
  if (!cancel) return cancel.take_error();
  cancel->bind_int64(1, id);
  return changed_one(guard.db(), *cancel);
}

// The bound is inclusive: a reminder due at 09:00:00 is returned when now_utc is 09:00:00 on the
// same day. Equal due times come in id order.
Result<std::vector<Reminder>> Database::due_reminders(const std::string& now_utc) {
  auto guard = connection_->lock();
  auto select = Statement::prepare(
      guard.db(), std::string(columns) +
                      "WHERE status = 'pending' AND due_at <= ? ORDER BY due_at ASC, id ASC");
  if (!select) return select.take_error();
  select->bind_text(1, now_utc);
  return read_all(*select);
}

Result<std::optional<std::string>> Database::next_reminder_due() {
  auto guard = connection_->lock();
  auto select = Statement::prepare(guard.db(), earliest_pending);
  if (!select) return select.take_error();
  auto row = select->step();
  if (!row) return row.take_error();
  if (!*row) return std::optional<std::string>();
  return select->column_text(0);
}

Result<bool> Database::mark_reminder_done(std::int64_t id, bool late) {
  auto guard = connection_->lock();
  auto update = Statement::prepare(guard.db(), mark_done);
  if (!update) return update.take_error();
  update->bind_int64(1, late ? 1 : 0).bind_int64(2, id);
  return changed_one(guard.db(), *update);
}

}  // namespace velkora
