#pragma once
// What start-up finds in the database file before anything is written to it.

#include <filesystem>

#include "util/result.h"

namespace velkora {

enum class StoreState {
  missing,  // no file yet: a new store is made
  sound,    // ours, and SQLite's quick check finds nothing wrong
  damaged,  // ours, but pages or structures are broken: never write to it
};

// Judges `file`. Fails, leaving the file as it is, for what is no store of ours: an empty file,
// a file that is not SQLite, or a SQLite file holding another program's tables.
Result<StoreState> check_store(const std::filesystem::path& file);

}  // namespace velkora
