#pragma once
// Where a window's page lives inside a shell: under its label, "/<label>/<page>", so that the
// page's relative asset addresses resolve next to it and the page can tell its own window.

#include <string>

#include "shell/shell.h"

namespace velkora {

inline std::string window_page_path(const WindowSpec& spec) {
  return "/" + spec.label + "/" + spec.page;
}

}  // namespace velkora
