#pragma once
// Test fixtures for storage: a private temporary directory, XDG_DATA_HOME pointed into it (so the
// secret key is a test's own), a database file there, and raw SQL on a connection of its own.

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "database/db/database.h"
#include "temp_dir.h"

namespace velkora::test {

// Sets an environment variable while it lives, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty()) << "no temporary directory";
    data_home_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (dir_.path() / "data").string());
    reopen();
  }

  void reopen() {
    db_.reset();
    auto opened = Database::open(db_path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    db_ = *opened;
  }

  std::filesystem::path db_path() const { return dir_.path() / "velkora.db"; }

  // Runs `sql` on a separate connection to the same file; returns SQLite's error, empty on success.
  std::string exec(const std::string& sql) const {
    sqlite3* raw = nullptr;
    sqlite3_open(db_path().c_str(), &raw);
    char* message = nullptr;
    std::string error;
    if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
      error = message ? message : "failed";
    sqlite3_free(message);
    sqlite3_close(raw);
    return error;
  }

  // The first column of the first row of `sql` as text, or none (no row, or NULL).
  std::optional<std::string> query_text(const std::string& sql) const {
    sqlite3* raw = nullptr;
    sqlite3_open(db_path().c_str(), &raw);
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> text;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
      text = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return text;
  }

  std::int64_t query_int(const std::string& sql) const {
    auto text = query_text(sql);
    return text ? std::stoll(*text) : -1;
  }

  TempDir dir_;
  std::unique_ptr<ScopedEnv> data_home_;
  std::shared_ptr<Database> db_;
};

}  // namespace velkora::test
