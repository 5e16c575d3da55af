#pragma once
// Monitors as the core sees them: full size in physical pixels and the scale factor.

#include <optional>

#include <gtk/gtk.h>

#include "shell/shell.h"

namespace velkora::gtk {

Monitor physical_monitor(GdkMonitor* monitor);

// The monitor showing most of `window`, or none before it is on screen.
std::optional<Monitor> monitor_of(GtkWidget* window);

// The primary monitor (the first one where the platform names none), with its logical origin.
struct PrimaryMonitor {
  Monitor monitor;
  Position origin;  // logical
};
std::optional<PrimaryMonitor> primary_monitor();

}  // namespace velkora::gtk
