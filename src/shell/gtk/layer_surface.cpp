/*
 * Puts a GTK window on the compositor's overlay layer through gtk-layer-shell and keeps no state
 * of its own: later calls ask the library whether the window is a layer surface.
 */
#include "shell/gtk/layer_surface.h"

#include <gtk-layer-shell.h>

#include <initializer_list>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace velkora::gtk {
namespace {

constexpr int edge_margin = 40;

}  // namespace

bool on_wayland() {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default());
#else
  return false;
#endif
}

bool is_overlay_surface(GtkWindow* window) { return gtk_layer_is_layer_window(window); }

bool make_overlay_surface(GtkWindow* window) {
  if (!on_wayland() || !gtk_layer_is_supported()) return false;
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "velkora");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
  // Anchoring two adjacent edges pins the window to their corner at its own size; a margin counts
  // only on an anchored edge.
  for (GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
    gtk_layer_set_anchor(window, edge, TRUE);
    gtk_layer_set_margin(window, edge, edge_margin);
  }
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  return true;
}

void set_overlay_keyboard(GtkWindow* window, bool wanted) {
  // An ordinary window has no layer keyboard mode to set, so the call does nothing.
  if (!gtk_layer_is_layer_window(window)) return;
  gtk_layer_set_keyboard_mode(window, wanted ? GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND
                                             : GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

}  // namespace velkora::gtk
