#pragma once
// Where the application keeps its files. Run from a build directory, everything sits beside the
// executable (the service and its files in bin/). Installed (the executable in <prefix>/bin with
// the service in <prefix>/lib/velkora/), data goes to the user's XDG data directory and logs to
// the XDG state directory, since nothing under the prefix is the user's to write.

#include <filesystem>
#include <functional>

#include "util/result.h"

namespace velkora::platform {

struct AppPaths {
  std::filesystem::path database_dir;      // velkora.db
  std::filesystem::path service_dir;       // run_server.py, or the frozen service
  std::filesystem::path service_data_dir;  // the service's own files (its chat history)
  std::filesystem::path log_dir;           // the service's log
  bool installed = false;
};

// Reads an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char*)>;

// The paths for an executable in `executable_dir`: the installed layout when <prefix>/lib/velkora
// holds the service, otherwise the build-directory layout. Installed paths need $HOME (or both
// $XDG_DATA_HOME and $XDG_STATE_HOME as absolute paths); fails without it.
Result<AppPaths> resolve_app_paths(const std::filesystem::path& executable_dir,
                                   const EnvLookup& env);

// resolve_app_paths for the running executable and the real environment, with the data and log
// directories created. Any thread.
Result<AppPaths> app_paths();

}  // namespace velkora::platform
