#pragma once
// A prepared SQLite statement that finalizes itself. Errors carry SQLite's own message, read
// while the caller still holds the connection's lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velkora {

class Statement {
 public:
  // Prepares the single statement `sql` on `db`.
  static Result<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  // Binds parameter `index` (1-based). A failed bind is reported by the next step().
  Statement& bind_text(int index, std::string_view text);
  Statement& bind_int64(int index, std::int64_t value);

  // Makes the statement ready to run again with every parameter unbound (NULL).
  Statement& reset();

  // Advances: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps a statement that returns no rows to its end.
  Result<void> run();

  // The column's value when it is stored as that type, else none. Text keeps embedded NULs and
  // must be valid UTF-8.
  std::optional<std::int64_t> column_int64(int column) const;
  std::optional<std::string> column_text(int column) const;

 private:
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

  sqlite3* db_;
  sqlite3_stmt* statement_;
  int bind_failure_ = 0;  // the first failed bind's code, 0 when all succeeded
};

// Prepares and runs one statement that returns no rows.
Result<void> execute(sqlite3* db, std::string_view sql);

// Ends an open transaction after a failure; its own failure would hide the first one.
void roll_back(sqlite3* db);

// Runs `work(db)` inside one transaction: commits when it succeeds, rolls back everything it did
// when it or the commit fails, and returns the first failure.
template <class Work>
Result<void> in_transaction(sqlite3* db, Work&& work) {
  if (auto begun = execute(db, "BEGIN IMMEDIATE"); !begun) return begun;
  Result<void> done = work(db);
  if (done) done = execute(db, "COMMIT");
  if (!done) roll_back(db);  // the failure's text was taken before the rollback could replace it
  return done;
}

// SQLite's message for the connection's most recent failure.
std::string last_error(sqlite3* db);

}  // namespace velkora
