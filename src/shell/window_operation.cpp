/*
 * Maps command strings from a page to window operations through one fixed table.
 */
#include "shell/window_operation.h"

#include <array>
#include <utility>

namespace velkora {
namespace {

constexpr std::string_view prefix = "window:";

// Names are stored with their prefix, because parse_window_operation() compares the whole command.
constexpr std::array<std::pair<std::string_view, WindowOperation>, 6> operations{{
    {"window:start_dragging", WindowOperation::start_dragging},
    {"window:minimize", WindowOperation::minimize},
    {"window:maximize", WindowOperation::maximize},
    {"window:unmaximize", WindowOperation::unmaximize},
    {"window:is_maximized", WindowOperation::is_maximized},
    {"window:close", WindowOperation::close},
}};

}  // namespace

// Tests the prefix alone: "window:foo" passes here, yet parse_window_operation() returns none for
// it.
bool is_window_operation(std::string_view command) { return command.starts_with(prefix); }

std::optional<WindowOperation> parse_window_operation(std::string_view command) {
  for (const auto& [name, operation] : operations) {
    if (name == command) return operation;
  }
  return std::nullopt;
}

}  // namespace velkora
