/*
 * Wraps one compiled SQLite statement: it is prepared, gets its parameters bound, is stepped row
 * by row and hands out typed column values. Bind calls chain and return no error; the first failed
 * code is remembered, and the next step() reports it instead of running the SQL. Column values
 * belong to the row the last step() made ready, so they are read before stepping or resetting
 * again. The free functions send statements such as ROLLBACK down the same path.
 */
#include "database/db/statement.h"

#include <utility>

#include <sqlite3.h>

#include "database/db/utf8.h"

namespace velkora {

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int rc =
      sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) return fail(last_error(db));
  // SQLite reports success with a null handle when the text holds only blanks or comments.
  if (!statement) return fail("The statement is empty");
  return Statement(db, statement);
}

// The source keeps a null handle, which sqlite3_finalize() ignores, so the statement is finalized
// once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      bind_failure_(other.bind_failure_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
    bind_failure_ = other.bind_failure_;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind_text(int index, std::string_view text) {
  // The exact byte length, so text with embedded NULs is stored whole.
  const int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
  if (rc != SQLITE_OK && bind_failure_ == 0) bind_failure_ = rc;
  return *this;
}

Statement& Statement::bind_int64(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK && bind_failure_ == 0) bind_failure_ = rc;
  return *this;
}

Statement& Statement::reset() {
  sqlite3_reset(statement_);
  // sqlite3_reset() keeps old bindings; without this, a parameter skipped in the next run would
  // carry the previous run's value.
  sqlite3_clear_bindings(statement_);
  bind_failure_ = 0;
  return *this;
}

Result<bool> Statement::step() {
  // The connection's message may belong to a later call by now; the code's own text does not.
  if (bind_failure_ != 0) return fail(sqlite3_errstr(bind_failure_));
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(last_error(db_));
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return row.take_error();
    if (!*row) return {};
  }
}

std::optional<std::int64_t> Statement::column_int64(int column) const {
  if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(statement_, column);
}

std::optional<std::string> Statement::column_text(int column) const {
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Asked after sqlite3_column_text(), since that call may convert the value and so change its
  // length.
  const int size = sqlite3_column_bytes(statement_, column);
  if (!bytes) return size == 0 ? std::optional<std::string>(std::string()) : std::nullopt;
  std::string text(bytes, static_cast<std::size_t>(size));
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

Result<void> execute(sqlite3* db, std::string_view sql) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return statement.take_error();
  return statement->run();
}

void roll_back(sqlite3* db) {
  // Autocommit is off only inside a transaction. Some errors make SQLite roll back by itself, and
  // a ROLLBACK after that would fail.
  if (sqlite3_get_autocommit(db) == 0) (void)execute(db, "ROLLBACK");
}

std::string last_error(sqlite3* db) {
  const char* message = sqlite3_errmsg(db);
  return message ? message : "out of memory";
}

}  // namespace velkora
