#pragma once
// The web shell: every window of the application served to a browser over HTTP and a WebSocket
// bridge on 127.0.0.1, so that any browser and any test can drive the whole application.

#include <cstdint>
#include <memory>

#include "shell/shell.h"

namespace velkora {

struct WebShellOptions {
  std::uint16_t port = 0;  // 0 picks a free port
  Monitor monitor{1920, 1080, 1.0};
};

std::unique_ptr<Shell> make_web_shell(WebShellOptions options);

}  // namespace velkora
