#pragma once
// The desktop shell: real windows on the desktop (GTK 3, X11 or Wayland), each showing its page
// in a WebKitGTK web view, and a tray icon.

#include <memory>

#include "shell/shell.h"

namespace velkora {

// `native_wayland` makes it a Wayland client only, even where XWayland is there.
std::unique_ptr<Shell> make_gtk_shell(bool native_wayland);

}  // namespace velkora
