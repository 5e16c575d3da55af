#pragma once
// The web shell's windows: the state a desktop window would have, kept for pages in a browser.
// Used on the UI thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/shell.h"
#include "util/result.h"

namespace velkora::web {

struct WebWindow {
  WindowSpec spec;
  Position position;  // physical pixels
  Size size;          // physical pixels
  bool visible = true;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  std::optional<std::vector<Rect>> input_region;  // none: the whole window takes the pointer
};

class WebWindows {
 public:
  explicit WebWindows(Monitor monitor) : monitor_(monitor) {}

  // Adds a visible, focused window placed as its spec asks; fails when the label is in use.
  Result<void> create(const WindowSpec& spec);
  WebWindow* find(const std::string& label);
  Result<WebWindow*> get(const std::string& label);  // fails naming an unknown label

  Result<void> show(const std::string& label);
  Result<void> hide(const std::string& label);
  Result<void> focus(const std::string& label);

  const Monitor& monitor() const { return monitor_; }
  const std::map<std::string, WebWindow>& all() const { return windows_; }

  // One object per window: label, title, url, visible, focused, x, y, width, height, decorations,
  // transparent, always_on_top, resizable, skip_taskbar, input_region (null or [{x, y, width,
  // height}]).
  nlohmann::ordered_json describe() const;

  // The page address of a window under the shell: "/<label>/<page>".
  static std::string page_url(const WebWindow& window);

 private:
  void focus_only(WebWindow& window);

  Monitor monitor_;
  std::map<std::string, WebWindow> windows_;
};

}  // namespace velkora::web
