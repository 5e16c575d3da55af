/*
 * Asks GDK for the monitor layout afresh on each call, so a result goes stale once monitors
 * change; both public functions pick the primary through one helper and so agree on it.
 */
#include "shell/gtk/monitors.h"

namespace velkora::gtk {
namespace {

GdkMonitor* primary_or_first(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // GDK may name no primary, as on Wayland; monitor 0 then stands in, and without monitors the
  // result stays null.
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  return monitor;
}

Rect work_area_of(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

}  // namespace

std::optional<PrimaryMonitor> primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? primary_or_first(display) : nullptr;
  if (!monitor) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // GDK's geometry is logical: 1920x1080 at scale 2 becomes 3840x2160, while the origin stays
  // unscaled.
  return PrimaryMonitor{
      {geometry.width * scale, geometry.height * scale, static_cast<double>(scale)},
      {geometry.x, geometry.y}};
}

std::vector<Rect> work_areas() {
  std::vector<Rect> areas;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = display ? primary_or_first(display) : nullptr;
  if (!primary) return areas;
  areas.push_back(work_area_of(primary));
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    // The primary is already in front: monitors A, B with B primary give B, A.
    if (monitor != primary) areas.push_back(work_area_of(monitor));
  }
  return areas;
}

}  // namespace velkora::gtk
