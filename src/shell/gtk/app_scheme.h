#pragma once
// The web views' own URI scheme: every page and asset comes from the embedded, compressed asset
// table; there are no loose files and no network server. A window's page is at
// "velkora://app/<label>/<page>", e.g. "velkora://app/main/index.html?view=live2d".

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/shell.h"

namespace velkora::gtk {

// Everything the application's own pages load starts with this.
inline constexpr std::string_view app_origin = "velkora://app";

// The address of the window's page.
std::string page_uri(const WindowSpec& spec);

// Serves the scheme for every web view of `context`. Decompression runs off the UI thread.
void register_app_scheme(WebKitWebContext* context);

}  // namespace velkora::gtk
