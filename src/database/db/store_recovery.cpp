/*
 * Moves a damaged database out of the way, builds a replacement under a temporary name and renames
 * it into place once it is filled. The replacement starts as a copy of a sound backup if there is
 * one, and Database::open() runs on it either way. Notes and settings are then read from the moved
 * file over a read-only connection and written to the new one in a single transaction. A record
 * that cannot be read is passed over, while a failed write ends the rebuild.
 */
#include "database/db/store_recovery.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <system_error>

#include <sqlite3.h>

#include "database/db/backups.h"
#include "database/db/database.h"
#include "database/db/settings_records.h"
#include "database/db/statement.h"
#include "database/db/store_check.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

// SQLite finds these files by the database's own name, so they have to move with it; left behind,
// they would sit beside the new store under names SQLite takes for its own.
constexpr const char* journal_suffixes[] = {"-journal", "-wal", "-shm"};

// A connection that closes itself.
struct OwnedConnection {
  sqlite3* db = nullptr;
  // sqlite3_open_v2() can leave a handle even when it fails, so closing does not depend on its
  // result; closing null does nothing.
  ~OwnedConnection() { sqlite3_close_v2(db); }
};

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

fs::path with_suffix(fs::path path, std::string_view suffix) { return path.concat(suffix); }

// Renames `file` and its journals to `to` and the same journal names.
Result<void> move_aside(const fs::path& file, const fs::path& to) {
  std::error_code ec;
  fs::rename(file, to, ec);
  if (ec) return fail("Cannot move the damaged " + file.string() + " aside: " + ec.message());
  for (const char* suffix : journal_suffixes) {
    const fs::path journal = with_suffix(file, suffix);
    if (fs::exists(journal, ec)) fs::rename(journal, with_suffix(to, suffix), ec);
  }
  return {};
}

// Takes the first listed backup that check_store() finds sound; one that fails the check or is
// damaged is passed over.
std::optional<fs::path> newest_sound_backup(const fs::path& backups) {
  for (const auto& backup : list_backups(backups)) {
    auto state = check_store(backup);
    if (state && *state == StoreState::sound) return backup;
  }
  return std::nullopt;
}

// The highest note id the damaged file still names, by the table or by its id counter.
std::int64_t highest_note_id(sqlite3* db) {
  // Each query that fails or yields NULL, as MAX(id) does on an empty table, leaves the result
  // alone. With a highest row of 40 and a counter of 57 the answer is 57, so ids beyond a broken
  // stretch are still tried.
  std::int64_t highest = 0;
  for (const char* sql :
       {"SELECT MAX(id) FROM notes", "SELECT seq FROM sqlite_sequence WHERE name = 'notes'"}) {
    auto select = Statement::prepare(db, sql);
    if (!select) continue;
    auto row = select->step();
    if (row && *row) highest = std::max(highest, select->column_int64(0).value_or(0));
  }
  return highest;
}

// Copies the notes readable in `from` into `to`, one lookup per id: a lookup that lands on a
// broken page fails alone, and the notes on sound pages around it still come through.
Result<std::int64_t> salvage_notes(sqlite3* from, sqlite3* to) {
  auto insert = Statement::prepare(
      to,
      "INSERT OR REPLACE INTO notes (id, title, content, bg_color, is_pinned, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, COALESCE(?6, CURRENT_TIMESTAMP), "
      "COALESCE(?7, CURRENT_TIMESTAMP))");
  if (!insert) return insert.take_error();
  auto select = Statement::prepare(
      from,
      "SELECT id, title, content, bg_color, is_pinned, created_at, updated_at FROM notes "
      "WHERE id = ?1");
  if (!select) return std::int64_t{0};  // no readable notes table
  std::int64_t salvaged = 0;
  const std::int64_t highest = highest_note_id(from);
  for (std::int64_t id = 1; id <= highest; ++id) {
    // Parameters cannot be bound again while a statement is part-way through its rows, and a
    // lookup that failed must also be reset before the next id.
    select->reset();
    select->bind_int64(1, id);
    auto row = select->step();
    if (!row || !*row) continue;
    auto title = select->column_text(1);
    auto content = select->column_text(2);
    // A note needs both its title and its content; the other columns fall back to defaults below.
    if (!title || !content) continue;
    insert->reset();
    insert->bind_int64(1, id).bind_text(2, *title).bind_text(3, *content);
    insert->bind_text(4, select->column_text(3).value_or("#fff9e6"));
    insert->bind_int64(5, select->column_int64(4).value_or(0));
    // Left unbound, the parameter is NULL after the reset, and COALESCE puts in the current time.
    if (auto created = select->column_text(5)) insert->bind_text(6, *created);
    if (auto updated = select->column_text(6)) insert->bind_text(7, *updated);
    // A failed write concerns the new store, not one broken page, so it stops the copying and the
    // caller's transaction rolls back.
    if (auto done = insert->run(); !done) return done.take_error();
    ++salvaged;
  }
  return salvaged;
}

// Copies each settings record readable in `from` into `to`.
Result<std::int64_t> salvage_settings(sqlite3* from, sqlite3* to) {
  auto insert = Statement::prepare(to,
                                   "INSERT OR REPLACE INTO settings (key, value, updated_at)\n"
                                   "VALUES (?1, ?2, COALESCE(?3, CURRENT_TIMESTAMP))");
  if (!insert) return insert.take_error();
  std::int64_t salvaged = 0;
  for (std::string_view key :
       {settings_key<AISettings>, settings_key<VoiceSettings>, settings_key<Live2dSettings>,
        settings_key<AccountSettings>, settings_key<BackendSettings>}) {
    auto select =
        Statement::prepare(from, "SELECT value, updated_at FROM settings WHERE key = ?1 LIMIT 1");
    if (!select) return std::int64_t{0};
    select->bind_text(1, key);
    auto row = select->step();
    if (!row || !*row) continue;
    // The text is carried over exactly as stored, without passing through SettingsStore, so
    // protected members are neither opened nor protected a second time.
    auto value = select->column_text(0);
    if (!value) continue;
    insert->reset();
    insert->bind_text(1, key).bind_text(2, *value);
    if (auto updated = select->column_text(1)) insert->bind_text(3, *updated);
    if (auto done = insert->run(); !done) return done.take_error();
    ++salvaged;
  }
  return salvaged;
}

}  // namespace

Result<Recovery> recover_store(const fs::path& file, const fs::path& backups) {
  Recovery recovery;
  // For a file named x.db this gives a name like x.db.damaged-20250131-142530, in the same
  // directory.
  recovery.damaged_copy = with_suffix(file, ".damaged-" + stamp());
  if (auto moved = move_aside(file, recovery.damaged_copy); !moved) return moved.take_error();

  // Built under another name and renamed into place whole.
  const fs::path fresh = with_suffix(file, ".rebuilt");
  std::error_code ec;
  // A leftover from an earlier attempt would make copy_file() fail, or be opened as if it were the
  // new store.
  fs::remove(fresh, ec);
  recovery.backup = newest_sound_backup(backups);
  if (recovery.backup) {
    fs::copy_file(*recovery.backup, fresh, ec);
    if (ec)
      return fail("Cannot copy the backup " + recovery.backup->string() + ": " + ec.message());
  }
  {
    // The inner scope lets go of the new store and the damaged file before the rename below.
    auto store = Database::open(fresh);
    if (!store) return fail("Cannot make a new store: " + store.error());
    OwnedConnection damaged;
    const int opened =
        sqlite3_open_v2(recovery.damaged_copy.c_str(), &damaged.db, SQLITE_OPEN_READONLY, nullptr);
    // If the damaged file cannot even be opened, both counts stay 0 and the store holds just what
    // the backup or a fresh start gave it.
    if (opened == SQLITE_OK) {
      auto guard = (*store)->connection()->lock();
      auto copied = in_transaction(guard.db(), [&](sqlite3* db) -> Result<void> {
        auto notes = salvage_notes(damaged.db, db);
        if (!notes) return notes.take_error();
        recovery.notes_salvaged = *notes;
        auto settings = salvage_settings(damaged.db, db);
        if (!settings) return settings.take_error();
        recovery.settings_salvaged = *settings;
        return {};
      });
      if (!copied) return fail("Cannot fill the new store: " + copied.error());
    }
  }
  fs::rename(fresh, file, ec);
  if (ec) return fail("Cannot put the new store in place: " + ec.message());
  return recovery;
}

}  // namespace velkora
