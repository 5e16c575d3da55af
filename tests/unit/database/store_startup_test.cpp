/*
 * Exercises open_store on real files: making a store, backing it up, refusing files that are not
 * one, and recovering from damage. Each test works in its own temporary directory, where
 * velkora.db and the backups directory sit side by side. The damage tests call fill first, then
 * spoil_middle, then open_store again, and compare the notice and the notes with what was written.
 * Notes carry their number in title and content, so a salvaged row can be checked against itself.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "database/db/backups.h"
#include "database/db/settings_store.h"
#include "database/storage_fixture.h"
#include "database/store_startup.h"
#include "temp_dir.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

unsigned mode_of(const fs::path& path) {
  // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type, so the result
  // compares directly with 0600 or 0700.
  return info.st_mode & 07777;
}

class StoreStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_home_ = std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", (dir_.path() / "d").string());
  }

  fs::path file() const { return dir_.path() / "velkora.db"; }
  fs::path backups() const { return dir_.path() / "backups"; }

  // A store of `count` notes of 1 KiB each, numbered in title and content, and one settings record.
  void fill(int count) {
    // The handle is local and is given up on return, so callers can then change the file itself.
    auto opened = open_store(file());
    ASSERT_TRUE(opened.ok()) << opened.error();
    for (int i = 1; i <= count; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_TRUE(
          opened->database->add_note({"note " + n, n + std::string(1024, '.'), "#fff"}).ok());
    }
    ASSERT_TRUE(settings_store<BackendSettings>(*opened->database).save({4321}).ok());
  }

  // Overwrites 4 KiB in the middle of the file, as a failing disk might.
  void spoil_middle() {
    std::string bytes = read_bytes(file());
    // Demands more than 16 pages of 4 KiB, so that the middle lies well away from the header and
    // schema at the start of the file.
    ASSERT_GT(bytes.size(), 16u * 4096);
    // Rounds half the size down to a 4096 boundary, so exactly one block is hit: 135168 bytes give
    // 67584, then 16 blocks, then offset 65536.
    const std::size_t at = bytes.size() / 2 / 4096 * 4096;
    // A fixed pattern (13, 20, 27 and so on) makes the damage the same on each run.
    for (std::size_t i = 0; i < 4096; ++i) bytes[at + i] = static_cast<char>(i * 7 + 13);
    write_bytes(file(), bytes);
  }

  // Members are destroyed in reverse order, so the variable is put back before dir_ goes.
  test::TempDir dir_;
  std::unique_ptr<test::ScopedEnv> data_home_;
};

TEST_F(StoreStartupTest, ANewStoreIsPrivateAndBackedUpOncePerDay) {
  auto first = open_store(file());
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->notice, "");
  first->database.reset();
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(backups()), 0700u);
  ASSERT_EQ(list_backups(backups()).size(), 1u);
  EXPECT_EQ(mode_of(list_backups(backups())[0]), 0600u);

  // The returned store is a temporary and is gone at the end of this statement.
  ASSERT_TRUE(open_store(file()).ok());
  EXPECT_EQ(list_backups(backups()).size(), 1u) << "a second backup within a day";
}

TEST_F(StoreStartupTest, BackupsRotateKeepingTheNewestThree) {
  const char* old_names[] = {"velkora-20200101-000000.db", "velkora-20200102-000000.db",
                             "velkora-20200103-000000.db"};
  fs::create_directories(backups());
  for (const char* name : old_names) {
    write_bytes(backups() / name, "old");
    ::chmod((backups() / name).c_str(), 0644);
    // Files just written carry the current time, so their age has to be set by hand; two days is
    // past the daily limit.
    fs::last_write_time(backups() / name,
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
  }
  ASSERT_TRUE(open_store(file()).ok());
  auto kept = list_backups(backups());
  ASSERT_EQ(kept.size(), 3u);
  // The list starts with the newest. Three old files and a new one make four, so the one named
  // 20200101 has to go.
  EXPECT_NE(kept[0].filename().string(), old_names[2]) << "no new backup of an old one";
  EXPECT_FALSE(fs::exists(backups() / old_names[0])) << "the oldest was not deleted";
  // The old files were set to 0644 above, so this also shows that kept backups have their mode
  // tightened.
  for (const auto& backup : kept) EXPECT_EQ(mode_of(backup), 0600u) << backup;
}

TEST_F(StoreStartupTest, WhatIsNoStoreOfOursIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  fill(40);
  const std::string whole = read_bytes(file());
  std::string foreign;
  {
    sqlite3* db = nullptr;
    const fs::path other = dir_.path() / "other.db";
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE photos (id INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    foreign = read_bytes(other);
  }
  // An SQLite file header is 100 bytes, so the third case has a valid start and nothing behind it.
  // The last case is a sound database with a table that is not ours.
  const Case cases[] = {
      {"empty file", ""},
      {"first half of a store", whole.substr(0, whole.size() / 2)},
      {"header only", whole.substr(0, 100)},
      {"text", std::string(8000, 'x')},
      {"another program's database", foreign},
  };
  for (const auto& c : cases) {
    // The backups left by fill stay in place, and even so the file must be refused, not replaced
    // from one of them.
    write_bytes(file(), c.bytes);
    auto opened = open_store(file());
    EXPECT_FALSE(opened.ok()) << c.what;
    EXPECT_EQ(read_bytes(file()), c.bytes) << c.what << ": the file changed";
  }
}

TEST_F(StoreStartupTest, ADamagedStoreIsSetAsideAndItsReadableNotesSalvaged) {
  fill(120);
  spoil_middle();
  const std::string damaged = read_bytes(file());
  fs::remove_all(backups());  // nothing to restore from: every note comes from the damaged file

  auto opened = open_store(file());
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_NE(opened->notice.find("已损坏"), std::string::npos) << opened->notice;

  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().starts_with("velkora.db.damaged-"))
      aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_bytes(aside[0]), damaged) << "the damaged file was written to";

  auto page = opened->database->list_notes(1, 1000);
  ASSERT_TRUE(page.ok()) << page.error();
  // A 4 KiB page holds about three notes of this size, so one spoiled block should cost few of the
  // 120; the bounds are loose on purpose.
  EXPECT_GT(page->total, 60) << "most notes sit on sound pages";
  EXPECT_LT(page->total, 120) << "the garbage hit no note";
  for (const auto& note : page->data) {
    // Skips the five characters of "note ", so "note 17" gives "17", from which both the content
    // and the id follow.
    const std::string n = note.title.substr(5);
    EXPECT_EQ(note.content, n + std::string(1024, '.')) << note.title;
    EXPECT_EQ(note.id, std::stoll(n)) << note.title;
  }
  EXPECT_NE(opened->notice.find(std::to_string(page->total) + " 条"), std::string::npos)
      << opened->notice;
  EXPECT_EQ(backend_port_or_default(*opened->database), 4321);

  auto added = opened->database->add_note({"after", "x", "#fff"});
  ASSERT_TRUE(added.ok()) << added.error();
  // Numbering goes on past the highest id ever given, even if note 120 itself was lost.
  EXPECT_GT(*added, 120) << "ids must not be reused";
  EXPECT_EQ(read_bytes(aside[0]), damaged);
}

TEST_F(StoreStartupTest, ADamagedStoreStartsFromTheNewestSoundBackup) {
  fill(120);
  // Without this the backup of the still empty store would count as today's, and the next open
  // would make no copy of the 120 notes.
  for (const auto& backup : list_backups(backups()))  // made before the notes were added
    fs::last_write_time(backup, fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_TRUE(open_store(file()).ok());  // backs up the 120 notes
  spoil_middle();
  auto opened = open_store(file());
  ASSERT_TRUE(opened.ok()) << opened.error();
  // The dash matters: backup names begin with "velkora-", while the store itself is velkora.db.
  EXPECT_NE(opened->notice.find("velkora-"), std::string::npos) << opened->notice;
  auto page = opened->database->list_notes(1, 1000);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->total, 120) << "every note is in the backup or readable";
}

}  // namespace
}  // namespace velkora
