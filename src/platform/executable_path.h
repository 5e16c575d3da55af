#pragma once
// Where the running executable lives; the database and the service's "bin" sit beside it.

#include <filesystem>

#include "util/result.h"

namespace velkora::platform {

// The full path of the running executable, symbolic links resolved.
Result<std::filesystem::path> executable_path();

// The directory that holds the running executable.
Result<std::filesystem::path> executable_dir();

}  // namespace velkora::platform
