#pragma once
// Click-through of the character window: when on, only what the page reports as solid (the drawn
// character, its bubble, menu and input) takes the pointer, and clicks on the empty rest reach
// the windows below; when off, the whole window takes them.

#include <mutex>
#include <optional>
#include <vector>

#include "shell/shell.h"

namespace velkora {

class ClickThrough {
 public:
  // Turns click-through on or off and applies it to the character window. Any thread.
  void set_enabled(Shell& shell, bool enabled);
  // The page's latest solid region (window coordinates); applied while click-through is on.
  // Any thread.
  void report(Shell& shell, std::vector<Rect> region);

 private:
  void apply(Shell& shell);

  // Guards both members and keeps the window's region in the order the changes came.
  std::mutex mutex_;
  bool enabled_ = false;
  std::optional<std::vector<Rect>> region_;
};

}  // namespace velkora
