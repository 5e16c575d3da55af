#pragma once
// Rotating copies of the database, taken with SQLite's online backup while it is open.

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "database/db/connection.h"
#include "util/result.h"

namespace velkora {

inline constexpr std::size_t backups_kept = 3;
inline constexpr auto backup_interval = std::chrono::hours(24);

// The backups in `dir`, newest first.
std::vector<std::filesystem::path> list_backups(const std::filesystem::path& dir);

// Copies the database behind `connection` into `dir` (made owner-only when missing) when the
// newest backup there is older than backup_interval, then deletes all but the newest
// backups_kept. Returns the new backup's path; none when none was due.
Result<std::optional<std::filesystem::path>> back_up_when_due(Connection& connection,
                                                              const std::filesystem::path& dir);

}  // namespace velkora
