/*
 * Builds the text of the autostart entry and puts it in place or removes it. The entry is written
 * under a temporary name and then renamed, so a session starting meanwhile never reads half an
 * entry. Failures come back as results, with the path concerned in the message.
 */
#include "platform/autostart.h"

#include <fstream>
#include <system_error>

namespace velkora::platform {
namespace {

namespace fs = std::filesystem;

// An Exec argument: quoted, with the characters the desktop entry specification reserves inside
// quotes escaped, then the backslashes doubled once more for the string value itself.
std::string exec_argument(const std::string& path) {
  // Two passes, because the entry is unescaped twice when read: first as a string value, then as a
  // quoted argument. For /opt/a$b the first pass gives "/opt/a\$b" and the second "/opt/a\\$b";
  // one backslash in the path ends up as four.
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

}  // namespace

Result<fs::path> autostart_entry_file(const EnvLookup& env) {
  fs::path config;
  if (const char* value = env("XDG_CONFIG_HOME"); value && fs::path(value).is_absolute()) {
    config = value;
  } else if (const char* home = env("HOME"); home && fs::path(home).is_absolute()) {
    config = fs::path(home) / ".config";
  } else {
    return fail("Neither XDG_CONFIG_HOME nor HOME names a directory for the autostart entry");
  }
  return config / "autostart" / "velkora.desktop";
}

std::string autostart_entry(const fs::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Velkora\n"
         "Comment=Desktop AI companion\n"
         "Exec=" +
         exec_argument(executable.string()) +
         "\n"
         "Icon=velkora\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

Result<void> set_autostart(const fs::path& entry_file, bool enabled, const fs::path& executable) {
  std::error_code ec;
  if (!enabled) {
    // Removing a file that does not exist leaves ec clear, so disabling twice succeeds.
    fs::remove(entry_file, ec);
    if (ec) return fail("Cannot remove " + entry_file.string() + ": " + ec.message());
    return {};
  }
  fs::create_directories(entry_file.parent_path(), ec);
  if (ec) return fail("Cannot create " + entry_file.parent_path().string() + ": " + ec.message());
  // Kept in the same directory as the entry, since a rename cannot cross file systems.
  const fs::path partial = entry_file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << autostart_entry(executable);
    // Also catches a failed open: the stream stays in its failed state through the write and the
    // flush. The block then closes the file before the rename.
    if (!out.flush()) return fail("Cannot write " + partial.string());
  }
  fs::rename(partial, entry_file, ec);
  if (ec) return fail("Cannot write " + entry_file.string() + ": " + ec.message());
  return {};
}

}  // namespace velkora::platform
