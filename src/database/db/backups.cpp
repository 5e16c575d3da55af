/*
 * Takes a full copy of the open database when the newest backup is old enough, then prunes.
 * back_up_when_due writes a .partial file under the connection's lock, renames it only after the
 * copy succeeded, and lists the directory again so that the new backup counts among those kept.
 * The order comes from the file names, the age from the newest file's write time.
 */
#include "database/db/backups.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <system_error>

#include <sqlite3.h>

#include "database/db/statement.h"
#include "platform/private_files.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view backup_prefix = "velkora-";
constexpr std::string_view backup_extension = ".db";

bool is_backup(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with(backup_prefix) && name.ends_with(backup_extension);
}

// velkora-YYYYmmdd-HHMMSS.db: names sort by age, and say it.
std::string backup_name() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string(backup_prefix) + stamp + std::string(backup_extension);
}

// Copies every page of `from` into a new file at `to` in one step.
Result<void> copy_database(sqlite3* from, const fs::path& to) {
  sqlite3* target = nullptr;
  if (sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open can still leave a handle, which must be closed after its message is read.
    // Closing null does nothing.
    std::string message = target ? last_error(target) : "out of memory";
    sqlite3_close_v2(target);
    return fail("Cannot create the backup " + to.string() + ": " + message);
  }
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", from, "main");
  // -1 copies all remaining pages in one call, so success is SQLITE_DONE, not SQLITE_OK. The
  // finish below then supplies the final code, but never hides an error of the step.
  int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
  if (backup) {
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) rc = finished;
  }
  std::string message = rc == SQLITE_OK ? "" : last_error(target);
  sqlite3_close_v2(target);
  if (rc != SQLITE_OK) return fail("Cannot write the backup " + to.string() + ": " + message);
  return {};
}

}  // namespace

std::vector<fs::path> list_backups(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  // With a missing directory the error_code form gives an empty range instead of throwing.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec) && is_backup(entry.path())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end(), std::greater<>());
  return found;
}

Result<std::optional<fs::path>> back_up_when_due(Connection& connection, const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("Cannot create " + dir.string() + ": " + ec.message());
  if (auto private_dir = platform::make_private(dir); !private_dir) return private_dir.take_error();

  auto existing = list_backups(dir);
  if (!existing.empty()) {
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(existing.front(), ec);
    // When the write time cannot be read, a backup counts as due.
    if (!ec && age < backup_interval) return std::optional<fs::path>();
  }

  const fs::path backup = dir / backup_name();
  // The suffix keeps is_backup from matching, as the name no longer ends in .db.
  const fs::path partial = fs::path(backup).concat(".partial");
  fs::remove(partial, ec);
  {
    // Other users of the connection wait during the copy; the block releases them before the
    // renaming and pruning.
    auto guard = connection.lock();
    if (auto copied = copy_database(guard.db(), partial); !copied) {
      fs::remove(partial, ec);
      return copied.take_error();
    }
  }
  // A half-written copy never carries a backup's name.
  fs::rename(partial, backup, ec);
  if (ec) return fail("Cannot name the backup " + backup.string() + ": " + ec.message());
  (void)platform::make_private(backup);

  auto all = list_backups(dir);
  // With four backups and backups_kept at 3, only index 3, the oldest, goes. A failed removal does
  // not fail the backup.
  for (std::size_t i = backups_kept; i < all.size(); ++i) fs::remove(all[i], ec);
  return std::optional<fs::path>(backup);
}

}  // namespace velkora
