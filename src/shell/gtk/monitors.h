#pragma once
// Monitors as the core sees them: full size in physical pixels and the scale factor, and their
// work areas in logical desktop coordinates.

#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "shell/shell.h"

namespace velkora::gtk {

// The primary monitor (the first one where the platform names none), with its logical origin.
struct PrimaryMonitor {
  Monitor monitor;
  Position origin;  // logical
};
std::optional<PrimaryMonitor> primary_monitor();

// The work area of every monitor, the primary monitor's first.
std::vector<Rect> work_areas();

}  // namespace velkora::gtk
