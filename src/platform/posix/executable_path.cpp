/*
 * Asks the kernel through the /proc/self/exe link, so the answer does not depend on argv[0], the
 * search path or the working directory. executable_dir() passes on a failure of that lookup
 * unchanged.
 */
#include "platform/executable_path.h"

#include <system_error>

namespace velkora::platform {

Result<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("Cannot determine the executable's path: " + ec.message());
  return path;
}

Result<std::filesystem::path> executable_dir() {
  auto path = executable_path();
  if (!path) return path.take_error();
  if (!path->has_parent_path()) return fail("The executable's path has no parent directory");
  return path->parent_path();
}

}  // namespace velkora::platform
