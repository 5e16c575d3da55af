#include "shell/gtk/pointer_watch.h"

namespace velkora::gtk {
namespace {

constexpr guint tick_milliseconds = 33;  // about 30 reports a second while the pointer moves

}  // namespace

PointerWatch::PointerWatch(GtkWidget* window, std::function<void(Position)> moved)
    : window_(window), moved_(std::move(moved)) {
  source_ = g_timeout_add(tick_milliseconds, &PointerWatch::on_tick, this);
}

PointerWatch::~PointerWatch() {
  if (source_ != 0) g_source_remove(source_);
}

gboolean PointerWatch::on_tick(gpointer data) {
  auto* self = static_cast<PointerWatch*>(data);
  GdkWindow* window = gtk_widget_get_window(self->window_);
  // A hidden window's page does not draw: nothing to look with.
  if (!window || !gtk_widget_get_visible(self->window_)) return G_SOURCE_CONTINUE;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return G_SOURCE_CONTINUE;
  int screen_x = 0;
  int screen_y = 0;
  gdk_device_get_position(pointer, nullptr, &screen_x, &screen_y);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  const Position relative{screen_x - origin_x, screen_y - origin_y};
  if (self->last_ && self->last_->x == relative.x && self->last_->y == relative.y)
    return G_SOURCE_CONTINUE;
  self->last_ = relative;
  self->moved_(relative);
  return G_SOURCE_CONTINUE;
}

}  // namespace velkora::gtk
