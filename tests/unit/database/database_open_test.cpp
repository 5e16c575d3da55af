/*
 * Checks the database file itself: the schema text it holds, what survives closing and reopening
 * it, and the errors given when it cannot be opened. The schema and reopen tests use the fixture's
 * own database, while the failure tests open other paths under the fixture's directory and leave
 * that database alone.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "database/db/database.h"
#include "database/db/settings_store.h"
#include "database/storage_fixture.h"

namespace velkora {
namespace {

using test::StorageTest;

// SQLite keeps the text of a CREATE statement with its inner spacing, so even a changed indent in
// the schema fails here.
TEST_F(StorageTest, DatabaseStoresTheSchemaTextExactly) {
  struct Case {
    const char* name;
    const char* sql;
  };
  const Case cases[] = {
      {"settings",
       "CREATE TABLE settings (\n"
       "                id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
       "                key TEXT NOT NULL UNIQUE,\n"
       "                value TEXT NOT NULL,\n"
       "                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
       "                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
       "            )"},
      {"idx_settings_key", "CREATE INDEX idx_settings_key ON settings(key)"},
      {"notes",
       "CREATE TABLE notes (\n"
       "                id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
       "                title TEXT NOT NULL,\n"
       "                content TEXT NOT NULL,\n"
       "                bg_color TEXT NOT NULL DEFAULT '#fff9e6',\n"
       "                is_pinned INTEGER DEFAULT 0,\n"
       "                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
       "                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
       "            )"},
      {"reminders",
       "CREATE TABLE reminders (\n"
       "                id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
       "                text TEXT NOT NULL,\n"
       "                due_at TEXT NOT NULL,\n"
       "                time_zone TEXT NOT NULL,\n"
       "                status TEXT NOT NULL DEFAULT 'pending',\n"
       "                late INTEGER NOT NULL DEFAULT 0,\n"
       "                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
       "                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
       "                fired_at DATETIME\n"
       "            )"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        query_text(std::string("SELECT sql FROM sqlite_master WHERE name = '") + c.name + "'"),
        c.sql)
        << c.name;
  // Nothing else besides SQLite's own AUTOINCREMENT bookkeeping and the UNIQUE index.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM sqlite_master"), 6);
}

TEST_F(StorageTest, DatabaseReopenKeepsDataAndIdsNeverComeBack) {
  for (const char* title : {"a", "b", "c"})
    ASSERT_TRUE(db_->add_note({title, "body", "#fff"}).ok()) << title;
  // Deleting the newest note is what gives the test its point: without AUTOINCREMENT, SQLite would
  // take the highest remaining id, 2, and hand out 3 again.
  ASSERT_TRUE(db_->delete_note(3).ok());
  auto first_settings = settings_store<BackendSettings>(*db_).save({1234});
  ASSERT_TRUE(first_settings.ok()) << first_settings.error();

  reopen();
  auto kept = db_->get_note(1);
  ASSERT_TRUE(kept.ok() && kept->has_value());
  EXPECT_EQ((*kept)->title, "a");
  // Read after the reopen, so the port must have come from the file and not from memory.
  EXPECT_EQ(backend_port_or_default(*db_), 1234);
  // The highest id ever used was 3, though that note is gone.
  auto next = db_->add_note({"d", "body", "#fff"});
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(*next, 4);
  auto next_settings = settings_store<BackendSettings>(*db_).save({4321});
  ASSERT_TRUE(next_settings.ok()) << next_settings.error();
  // Saving the same kind of settings again gives an id one higher, across the reopen too; a save
  // that kept the old row's id would fail here.
  EXPECT_EQ(*next_settings, *first_settings + 1);
}

TEST_F(StorageTest, DatabaseOpenFailsWhereNoFileCanBeMade) {
  // SQLite creates a missing file but not a missing directory.
  const std::filesystem::path cases[] = {
      dir_.path() / "missing" / "velkora.db",  // its directory does not exist
      dir_.path(),                             // a directory, not a file
  };
  for (const auto& path : cases) {
    auto opened = Database::open(path);
    ASSERT_FALSE(opened.ok()) << path;
    EXPECT_EQ(opened.error(), "unable to open database file") << path;
  }
}

TEST_F(StorageTest, DatabaseOpenReportsAFileThatIsNotADatabase) {
  const auto path = dir_.path() / "garbage.db";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Long enough for SQLite to read a whole file header and find it wrong. An empty file would not
  // do, since SQLite takes that for a new database.
  const std::string junk(4096, 'x');
  ASSERT_EQ(::write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  ::close(fd);
  // SQLite does not read the header when it opens a handle, only when a statement first needs the
  // file. Getting the error here means that open already touches the content, so callers learn of
  // it at once and not at their first query.
  auto opened = Database::open(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "file is not a database");
}

}  // namespace
}  // namespace velkora
