#pragma once

#include <string>

#include "shell/web/web_windows.h"

namespace velkora::web {

// The web shell's start page: the application's name and one link per window, by its title.
std::string page_index_html(const WebWindows& windows);

}  // namespace velkora::web
