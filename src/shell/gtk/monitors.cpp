#include "shell/gtk/monitors.h"

namespace velkora::gtk {

Monitor physical_monitor(GdkMonitor* monitor) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return {geometry.width * scale, geometry.height * scale, static_cast<double>(scale)};
}

std::optional<Monitor> monitor_of(GtkWidget* window) {
  GdkWindow* surface = gtk_widget_get_window(window);
  if (!surface) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
  if (!monitor) return std::nullopt;
  return physical_monitor(monitor);
}

std::optional<PrimaryMonitor> primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return PrimaryMonitor{physical_monitor(monitor), {geometry.x, geometry.y}};
}

}  // namespace velkora::gtk
