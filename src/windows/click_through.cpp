#include "windows/click_through.h"

#include <string>

#include "windows/window_table.h"

namespace velkora {

void ClickThrough::set_enabled(Shell& shell, bool enabled) {
  std::lock_guard hold(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  apply(shell);
}

void ClickThrough::report(Shell& shell, std::vector<Rect> region) {
  std::lock_guard hold(mutex_);
  region_ = std::move(region);
  if (enabled_) apply(shell);
}

// The UI thread never takes the mutex, so holding it while the shell works there is safe.
void ClickThrough::apply(Shell& shell) {
  const std::string label(main_window_label);
  if (!shell.has_window(label)) return;
  // Before the page has reported anything the whole window stays clickable.
  (void)shell.set_input_region(label, enabled_ ? region_ : std::nullopt);
}

}  // namespace velkora
