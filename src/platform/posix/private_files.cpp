/*
 * Limits files to their owner in two ways: the umask covers what is created later, make_private()
 * what already exists.
 */
#include "platform/private_files.h"

#include <sys/stat.h>

#include <system_error>

namespace velkora::platform {

namespace fs = std::filesystem;

// Applies to the whole process: a file requested with 0666 gets 0600, a directory with 0777 gets
// 0700.
void create_private_files() { ::umask(077); }

Result<void> make_private(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec || status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::symlink) return {};  // its target is not ours to change
  const auto mode = status.type() == fs::file_type::directory
                        ? fs::perms::owner_all
                        : fs::perms::owner_read | fs::perms::owner_write;
  // Replaces the whole mode, so 0644 becomes 0600; a directory keeps the execute bit its owner
  // needs to enter it.
  fs::permissions(path, mode, fs::perm_options::replace, ec);
  if (ec) return fail("Cannot make " + path.string() + " private: " + ec.message());
  return {};
}

}  // namespace velkora::platform
