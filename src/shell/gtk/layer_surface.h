#pragma once
// The character window as a layer surface on Wayland compositors that offer the layer-shell
// protocol: on the overlay layer, above every normal window, anchored to the lower right.

#include <gtk/gtk.h>

namespace velkora::gtk {

// Turns `window` (not yet realized) into an overlay layer surface 40 px in from the lower right
// corner, without the keyboard. False, with the window left as it was, when the display is not
// Wayland or its compositor does not offer layer-shell.
bool make_overlay_surface(GtkWindow* window);

// Whether the display is a Wayland one (not X11, nor XWayland).
bool on_wayland();

// Whether `window` was made an overlay surface.
bool is_overlay_surface(GtkWindow* window);

// Lets an overlay surface take the keyboard while `wanted` (its text input is open).
void set_overlay_keyboard(GtkWindow* window, bool wanted);

}  // namespace velkora::gtk
