#pragma once
// Where windows go on a monitor. One module for every shell, so the desktop and the web shell
// place windows alike. Monitor sizes are physical pixels.

#include "shell/shell.h"

namespace velkora {

// The character window's spot: 40 px from the right and bottom edges at 100 % scaling
// (monitor size minus the window size plus 40). Physical pixels.
Position main_window_position(const Monitor& monitor);

// The spot for note and note-management windows: below the top edge, 40 px in from the right at
// 100 % scaling. Taken as logical coordinates.
Position upper_right_position(const Monitor& monitor);

// A window of `size` (logical) centred on the monitor, in logical coordinates.
Position centered_position(const Monitor& monitor, Size size);

// Converts a coordinate to int with saturation instead of overflow.
int saturate_to_int(double value);

}  // namespace velkora
