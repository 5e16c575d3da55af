#pragma once
// The user's notes, settings, conversation and logs are readable by the user alone.

#include <filesystem>

#include "util/result.h"

namespace velkora::platform {

// From now on, files and directories this process and its children create are owner-only
// (0600 and 0700).
void create_private_files();

// Takes every permission but the owner's from `path` when it exists (a file keeps no execute
// bit, a directory keeps its owner's). A missing path is not an error.
Result<void> make_private(const std::filesystem::path& path);

}  // namespace velkora::platform
