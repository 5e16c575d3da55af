#pragma once
// Where windows go on the desktop. One module for every shell, so the desktop and the web shell
// place windows alike. Work areas and positions are logical desktop coordinates.

#include <optional>
#include <vector>

#include "shell/shell.h"

namespace velkora {

// The character window's default spot: 40 px in from the right and bottom edges of `work_area`.
Position default_character_position(const Rect& work_area, Size window);

// Where the character window goes: `saved`, clamped into the work area that holds most of the
// window there; when no present work area holds any of it (its monitor is gone), the default
// spot in the first (primary) work area. None when there is no work area at all.
std::optional<Position> character_position(std::optional<Position> saved, Size window,
                                           const std::vector<Rect>& work_areas);

// The spot for note and note-management windows: 40 px below the top of `work_area` and 520 px
// left of its right edge (a 480 px window 40 px in from the edge).
Position upper_right_position(const Rect& work_area);

// The work area that holds `point`, else the first; none when there is none.
std::optional<Rect> work_area_at(const std::vector<Rect>& work_areas, Position point);

// The first spot from `start` on, stepping 32 px left and down, that no window in `taken` has
// exactly. A window passing the work area's bottom or left edge starts a new run from `start`'s
// column near the top, 8 px lower than the run before, so no spot repeats.
Position cascade_position(Position start, Size window, const Rect& work_area,
                          const std::vector<Position>& taken);

// A window of `size` (logical) centred on the monitor, in logical coordinates.
Position centered_position(const Monitor& monitor, Size size);

// Converts a coordinate to int with saturation instead of overflow.
int saturate_to_int(double value);

}  // namespace velkora
