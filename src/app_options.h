#pragma once
// Command-line options of the executable.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "util/result.h"

namespace velkora {

struct AppOptions {
  bool web = false;                      // --web: serve every window to a browser instead
  bool wayland = false;                  // --wayland: a native Wayland client, not XWayland
  std::uint16_t web_port = 0;            // --web-port N; 0 picks a free port
  Monitor web_monitor{1920, 1080, 1.0};  // --web-monitor WxH: the monitor the web shell simulates
};

// Parses the arguments after the program name; unknown or malformed options fail.
Result<AppOptions> parse_app_options(const std::vector<std::string>& args);

}  // namespace velkora
