#include "database/db/store_check.h"

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include <sqlite3.h>

#include "database/db/statement.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

constexpr std::array<char, 16> sqlite_magic{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

bool starts_like_sqlite(const fs::path& file) {
  std::array<char, 16> head{};
  std::ifstream in(file, std::ios::binary);
  return in.read(head.data(), head.size()) && head == sqlite_magic;
}

// The tables in the file, or a failure when its schema cannot be read.
Result<std::vector<std::string>> table_names(sqlite3* db) {
  auto select = Statement::prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  if (!select) return select.take_error();
  std::vector<std::string> names;
  for (;;) {
    auto row = select->step();
    if (!row) return row.take_error();
    if (!*row) return names;
    names.push_back(select->column_text(0).value_or(""));
  }
}

// True when SQLite's quick check reports nothing but "ok".
bool passes_quick_check(sqlite3* db) {
  auto check = Statement::prepare(db, "PRAGMA quick_check");
  if (!check) return false;
  auto row = check->step();
  if (!row || !*row || check->column_text(0) != "ok") return false;
  auto more = check->step();
  return more && !*more;
}

bool is_ours(const std::vector<std::string>& tables) {
  if (tables.empty()) return true;  // made, then ended before its tables were
  for (const auto& name : tables) {
    if (name == "notes" || name == "settings") return true;
  }
  return false;
}

}  // namespace

Result<StoreState> check_store(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return StoreState::missing;
  if (ec) return fail("Cannot examine " + file.string() + ": " + ec.message());
  if (status.type() != fs::file_type::regular)
    return fail(file.string() + " is not a file; it is left as it is");
  if (fs::file_size(file, ec) == 0)
    return fail(file.string() + " is empty; it is left as it is (move it away to start anew)");
  if (!starts_like_sqlite(file))
    return fail(file.string() + " is not a database; it is left as it is");

  // Read-write, so that the journal of a write cut short is rolled back as any open would.
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer{db};
  if (opened != SQLITE_OK)
    return fail("Cannot open " + file.string() + ": " + (db ? last_error(db) : "out of memory"));
  auto tables = table_names(db);
  if (!tables) return StoreState::damaged;
  if (!is_ours(*tables))
    return fail(file.string() + " holds another program's tables; it is left as it is");
  return passes_quick_check(db) ? StoreState::sound : StoreState::damaged;
}

}  // namespace velkora
