#pragma once
// The desktop session's autostart entry for Velkora (the XDG autostart specification).

#include <filesystem>
#include <string>

#include "platform/app_paths.h"
#include "util/result.h"

namespace velkora::platform {

// $XDG_CONFIG_HOME/autostart/velkora.desktop, with ~/.config when that is unset or relative;
// fails when neither names an absolute directory.
Result<std::filesystem::path> autostart_entry_file(const EnvLookup& env);

// The entry's text: a desktop entry that starts `executable`.
std::string autostart_entry(const std::filesystem::path& executable);

// Writes the entry (creating its directory) when `enabled`, removes it otherwise; a missing entry
// is not an error.
Result<void> set_autostart(const std::filesystem::path& entry_file, bool enabled,
                           const std::filesystem::path& executable);

}  // namespace velkora::platform
