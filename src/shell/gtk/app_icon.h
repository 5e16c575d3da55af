#pragma once
// The application's icon, from the embedded front-end files: the default icon of every window
// and the tray's icon.

#include <filesystem>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "util/result.h"

namespace velkora::gtk {

// The icon's PNG bytes; fails when the build embedded none.
Result<std::string> app_icon_png();

// The icon as a pixbuf (owned by the caller).
Result<GdkPixbuf*> load_app_icon();

// Writes the icon to `path` for hosts that take icons by file (the tray).
Result<void> write_app_icon(const std::filesystem::path& path);

}  // namespace velkora::gtk
