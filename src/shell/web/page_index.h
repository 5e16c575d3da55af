#pragma once

#include <string>

#include "shell/web/web_windows.h"

namespace velkora::web {

// The web shell's start page: one link per window to that window's page.
std::string page_index_html(const WebWindows& windows);

}  // namespace velkora::web
