#pragma once
// Tells a window's page where the pointer is while it moves anywhere on the screen, so the
// character can look at it outside its own window. UI thread only.

#include <functional>
#include <optional>

#include <gtk/gtk.h>

#include "shell/shell.h"

namespace velkora::gtk {

class PointerWatch {
 public:
  // Calls `moved` with the pointer's position relative to `window`'s top-left corner (logical
  // pixels, outside the window too), at most 30 times a second and only when it changed. A
  // pointer left still is looked at 4 times a second, so that an idle desktop costs little.
  PointerWatch(GtkWidget* window, std::function<void(Position)> moved);
  ~PointerWatch();
  PointerWatch(const PointerWatch&) = delete;
  PointerWatch& operator=(const PointerWatch&) = delete;

 private:
  static gboolean on_tick(gpointer self);
  void schedule(guint interval_milliseconds);
  bool report_if_moved();

  GtkWidget* window_;
  std::function<void(Position)> moved_;
  std::optional<Position> last_;
  guint still_ticks_ = 0;
  guint interval_ = 0;
  guint source_ = 0;
};

}  // namespace velkora::gtk
