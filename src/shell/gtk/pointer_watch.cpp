/*
 * Polls the pointer from a GLib timer and hands its place relative to a window to a callback. Each
 * tick compares that place with the last one reported, counts the ticks without a change and picks
 * the interval for the next tick. The timer thus slows down for a quiet pointer and returns to
 * full pace on the first change.
 */
#include "shell/gtk/pointer_watch.h"

namespace velkora::gtk {
namespace {

constexpr guint moving_tick_milliseconds = 33;  // about 30 reports a second while it moves
constexpr guint still_tick_milliseconds = 250;
constexpr guint still_after_ticks = 60;  // two seconds without a move

}  // namespace

PointerWatch::PointerWatch(GtkWidget* window, std::function<void(Position)> moved)
    : window_(window), moved_(std::move(moved)) {
  schedule(moving_tick_milliseconds);
}

void PointerWatch::schedule(guint interval_milliseconds) {
  if (source_ != 0) g_source_remove(source_);
  interval_ = interval_milliseconds;
  source_ = g_timeout_add(interval_, &PointerWatch::on_tick, this);
}

PointerWatch::~PointerWatch() {
  // The timer holds a bare `this`, so it must not outlive the object.
  if (source_ != 0) g_source_remove(source_);
}

gboolean PointerWatch::on_tick(gpointer data) {
  auto* self = static_cast<PointerWatch*>(data);
  // A hidden window counts as still too, so its timer also slows down.
  self->still_ticks_ = self->report_if_moved() ? 0 : self->still_ticks_ + 1;
  const guint wanted =
      self->still_ticks_ >= still_after_ticks ? still_tick_milliseconds : moving_tick_milliseconds;
  if (wanted == self->interval_) return G_SOURCE_CONTINUE;
  self->source_ = 0;  // this source ends with the return below
  self->schedule(wanted);
  return G_SOURCE_REMOVE;
}

bool PointerWatch::report_if_moved() {
  GdkWindow* window = gtk_widget_get_window(window_);
  // A hidden window's page does not draw: nothing to look with.
  if (!window || !gtk_widget_get_visible(window_)) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  int screen_x = 0;
  int screen_y = 0;
  gdk_device_get_position(pointer, nullptr, &screen_x, &screen_y);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  // Pointer x 500 with the window at 600 gives -100; a window moved under a resting pointer
  // reports too.
  const Position relative{screen_x - origin_x, screen_y - origin_y};
  if (last_ && last_->x == relative.x && last_->y == relative.y) return false;
  last_ = relative;
  moved_(relative);
  return true;
}

}  // namespace velkora::gtk
