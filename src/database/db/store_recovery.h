#pragma once
// Rebuilding a damaged store without ever writing to it.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "util/result.h"

namespace velkora {

struct Recovery {
  std::filesystem::path damaged_copy;           // where the damaged file now lies
  std::optional<std::filesystem::path> backup;  // the backup the new store started from
  std::int64_t notes_salvaged = 0;              // readable notes taken from the damaged file
  std::int64_t settings_salvaged = 0;           // readable settings records taken from it
};

// Moves the damaged `file` (with any journal) aside, then builds a new store in its place from
// the newest backup in `backups` that passes SQLite's quick check (or from nothing), and copies
// into it every note and settings record still readable in the damaged file, which replace the
// backup's. The damaged file is only read.
Result<Recovery> recover_store(const std::filesystem::path& file,
                               const std::filesystem::path& backups);

}  // namespace velkora
