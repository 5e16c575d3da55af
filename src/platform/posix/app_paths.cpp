/*
 * Chooses between two directory layouts by looking at the disk around the executable, then fills
 * in AppPaths. The choice and the path building take the directory and the environment as
 * parameters and create nothing. app_paths() supplies the real ones and afterwards creates the
 * directories an installed copy writes to.
 */
#include "platform/app_paths.h"

#include <cstdlib>
#include <system_error>

#include "platform/executable_path.h"

namespace velkora::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* app_dir_name = "velkora";
constexpr const char* service_script = "run_server.py";

// $name when it holds an absolute path (the XDG rule for relative ones: ignore them), else
// $HOME/fallback.
Result<fs::path> xdg_dir(const EnvLookup& env, const char* name, const char* fallback) {
  // With XDG_DATA_HOME=/data the result is /data/velkora; unset, empty or relative, HOME=/home/u
  // gives /home/u/.local/share/velkora.
  const char* value = env(name);
  if (value && fs::path(value).is_absolute()) return fs::path(value) / app_dir_name;
  const char* home = env("HOME");
  if (!home || !fs::path(home).is_absolute())
    return fail(std::string("Neither ") + name + " nor HOME names a directory for Velkora's files");
  return fs::path(home) / fallback / app_dir_name;
}

// <prefix>/lib/velkora for an executable in <prefix>/bin.
fs::path installed_service_dir(const fs::path& executable_dir) {
  return executable_dir.parent_path() / "lib" / app_dir_name;
}

// Both signs are needed: /usr/bin counts as installed only if /usr/lib/velkora/run_server.py is a
// regular file. An error while looking counts as not installed.
bool is_installed(const fs::path& executable_dir) {
  std::error_code ec;
  return executable_dir.filename() == "bin" &&
         fs::is_regular_file(installed_service_dir(executable_dir) / service_script, ec);
}

Result<void> create_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("Cannot create " + dir.string() + ": " + ec.message());
  return {};
}

}  // namespace

Result<AppPaths> resolve_app_paths(const fs::path& executable_dir, const EnvLookup& env) {
  if (!is_installed(executable_dir)) {
    const fs::path bin = executable_dir / "bin";
    return AppPaths{executable_dir, bin, bin, bin, false};
  }
  auto data = xdg_dir(env, "XDG_DATA_HOME", ".local/share");
  if (!data) return data.take_error();
  auto state = xdg_dir(env, "XDG_STATE_HOME", ".local/state");
  if (!state) return state.take_error();
  // The database and the service's own files share the data directory, so app_paths() has just two
  // directories to create.
  return AppPaths{*data, installed_service_dir(executable_dir), *data, *state, true};
}

Result<AppPaths> app_paths() {
  auto dir = executable_dir();
  if (!dir) return dir.take_error();
  auto paths = resolve_app_paths(*dir, [](const char* name) { return std::getenv(name); });
  // The build-directory layout is returned as it is, with nothing created.
  if (!paths || !paths->installed) return paths;
  for (const fs::path& wanted : {paths->database_dir, paths->log_dir}) {
    if (auto made = create_dir(wanted); !made) return made.take_error();
  }
  return paths;
}

}  // namespace velkora::platform
