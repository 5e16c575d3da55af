#pragma once
// The fixed table of windows: a label decides the page, the size and the look of its window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace velkora {

inline constexpr std::string_view main_window_label = "main";

// The spec of the window row for `label`, or none for a label outside the table's fixed rows
// (note windows have their own builder below).
std::optional<WindowSpec> window_spec_for(std::string_view label);

inline constexpr Size note_window_size{480, 600};

// "note-" followed by the id in decimal.
std::string note_window_label(std::int64_t note_id);

// The window of one sticky note, at `position` (logical).
WindowSpec note_window_spec(std::int64_t note_id, Position position);

}  // namespace velkora
