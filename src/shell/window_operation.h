#pragma once
// The operations a page may ask of its own window, named "window:<operation>" in a call.

#include <optional>
#include <string_view>

namespace velkora {

enum class WindowOperation { start_dragging, minimize, maximize, unmaximize, is_maximized, close };

// Whether `command` names a window operation at all (the "window:" prefix).
bool is_window_operation(std::string_view command);

// The operation `command` names, or none for an unknown one.
std::optional<WindowOperation> parse_window_operation(std::string_view command);

}  // namespace velkora
