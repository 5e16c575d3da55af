#include "database/db/store_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sqlite3.h>

#include "database/db/statement.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

constexpr std::array<char, 16> sqlite_magic{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// SQLite's 100-byte file header, or none when the file is shorter.
std::optional<std::array<unsigned char, 100>> read_header(const fs::path& file) {
  std::array<unsigned char, 100> header{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  return header;
}

std::uint32_t big_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// True when the header names more pages than the file holds: the end was cut off, and what is
// missing cannot be salvaged.
bool is_truncated(const std::array<unsigned char, 100>& header, std::uintmax_t size) {
  const std::uint32_t page_size_field = big_endian(&header[16], 2);
  const std::uintmax_t page_size = page_size_field == 1 ? 65536 : page_size_field;
  if (page_size < 512 || size < page_size) return true;
  // The page count is only kept up to date by writers that also set "version valid for".
  const bool count_valid = big_endian(&header[24], 4) == big_endian(&header[92], 4);
  const std::uintmax_t pages = big_endian(&header[28], 4);
  return count_valid && pages * page_size > size;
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
  const auto size = fs::file_size(file, ec);
  if (size == 0)
    return fail(file.string() + " is empty; it is left as it is (move it away to start anew)");
  const auto header = read_header(file);
  if (!header || !std::equal(sqlite_magic.begin(), sqlite_magic.end(), header->begin(),
                             [](char a, unsigned char b) { return a == static_cast<char>(b); }))
    return fail(file.string() + " is not a database; it is left as it is");
  if (is_truncated(*header, size))
    return fail(file.string() + " is cut short; it is left as it is");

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
