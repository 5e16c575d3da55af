/*
 * Opens the SQLite file and brings its schema into being before anyone gets a Database. The raw
 * connection passes to a shared Connection as soon as it is open, and the tables are then created
 * through that handle's lock. A caller gets either a Database with its tables and index present or
 * the error text of the step that failed.
 */
#include "database/db/database.h"

#include <sqlite3.h>

#include "database/db/statement.h"

namespace velkora {
namespace {

// IF NOT EXISTS leaves an existing table as it is, so a column added to this text reaches new
// files only.
constexpr const char* create_settings_table =
    "CREATE TABLE IF NOT EXISTS settings (\n"
    "                id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "                key TEXT NOT NULL UNIQUE,\n"
    "                value TEXT NOT NULL,\n"
    "                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    "            )";

constexpr const char* create_settings_index =
    "CREATE INDEX IF NOT EXISTS idx_settings_key ON settings(key)";

// is_pinned and the two times may be NULL in this schema; read_note leaves out such rows.
constexpr const char* create_notes_table =
    "CREATE TABLE IF NOT EXISTS notes (\n"
    "                id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "                title TEXT NOT NULL,\n"
    "                content TEXT NOT NULL,\n"
    "                bg_color TEXT NOT NULL DEFAULT '#fff9e6',\n"
    "                is_pinned INTEGER DEFAULT 0,\n"
    "                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    "            )";

// Added later; an existing file gains it at its next start, nothing else changes.
constexpr const char* create_reminders_table =
    "CREATE TABLE IF NOT EXISTS reminders (\n"
    "                id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "                text TEXT NOT NULL,\n"
    "                due_at TEXT NOT NULL,\n"
    "                time_zone TEXT NOT NULL,\n"
    "                status TEXT NOT NULL DEFAULT 'pending',\n"
    "                late INTEGER NOT NULL DEFAULT 0,\n"
    "                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "                fired_at DATETIME\n"
    "            )";

}  // namespace

Result<std::shared_ptr<Database>> Database::open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own lock on the connection, so Connection's mutex is what keeps
  // threads apart.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails: read its message first, then close
    // it.
    std::string message = db ? last_error(db) : "out of memory";
    sqlite3_close_v2(db);
    return fail(std::move(message));
  }
  // From here the handle owns the connection and closes it on every way out.
  auto connection = std::make_shared<Connection>(db);
  sqlite3_extended_result_codes(db, 1);
  // In milliseconds: a statement waits up to 5 s for another connection's lock before it fails as
  // busy.
  sqlite3_busy_timeout(db, 5000);

  {
    auto guard = connection->lock();
    // The index needs the settings table, so it comes after it. After a failure, the next open can
    // run the whole list again.
    for (const char* sql : {create_settings_table, create_settings_index, create_notes_table,
                            create_reminders_table}) {
      auto created = execute(guard.db(), sql);
      if (!created) return created.take_error();
    }
  }
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<Database>(new Database(std::move(connection)));
}

}  // namespace velkora
