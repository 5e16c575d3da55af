/*
 * Keeps window state in a map keyed by label, with places and sizes in physical pixels. create()
 * converts a spec's logical pixels and stores the window; show(), hide() and focus() reach the
 * stored entry through get() and pass on its error for an unknown label. describe() turns the
 * whole map into JSON, in label order.
 */
#include "shell/web/web_windows.h"

#include "shell/page_path.h"
#include "windows/placement.h"

namespace velkora::web {

Result<void> WebWindows::create(const WindowSpec& spec) {
  if (windows_.count(spec.label))
    return fail("a window with label `" + spec.label + "` already exists");
  WebWindow window;
  window.spec = spec;
  const double scale = monitor_.scale;
  Position logical{0, 0};  // where a platform with no opinion puts a window
  // An explicit position wins over centering when a spec asks for both.
  if (spec.position) {
    logical = *spec.position;
  } else if (spec.centered) {
    logical = centered_position(monitor_, spec.size);
  }
  // Logical pixels times the scale give physical ones: at scale 1.5, a logical x of 100 is stored
  // as 150.
  window.position = {saturate_to_int(logical.x * scale), saturate_to_int(logical.y * scale)};
  window.size = {saturate_to_int(spec.size.width * scale),
                 saturate_to_int(spec.size.height * scale)};
  auto [it, inserted] = windows_.emplace(spec.label, std::move(window));
  // Focus goes to the entry in the map, since the local window has been moved from.
  focus_only(it->second);
  return {};
}

// The pointer stays good while other windows are added, because std::map does not move its
// entries.
WebWindow* WebWindows::find(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

Result<WebWindow*> WebWindows::get(const std::string& label) {
  WebWindow* window = find(label);
  if (!window) return fail("window not found: " + label);
  return window;
}

Result<void> WebWindows::show(const std::string& label) {
  auto window = get(label);
  if (!window) return window.take_error();
  (*window)->visible = true;
  (*window)->minimized = false;
  return {};
}

// Hiding drops the focus without passing it to another window, so afterwards no window may be
// focused.
Result<void> WebWindows::hide(const std::string& label) {
  auto window = get(label);
  if (!window) return window.take_error();
  (*window)->visible = false;
  (*window)->focused = false;
  return {};
}

Result<void> WebWindows::focus(const std::string& label) {
  auto window = get(label);
  if (!window) return window.take_error();
  focus_only(**window);
  return {};
}

// `window` is itself an entry of windows_, so its flag must be set after the loop, which would
// otherwise clear it.
void WebWindows::focus_only(WebWindow& window) {
  for (auto& [label, other] : windows_) other.focused = false;
  window.focused = true;
}

std::string WebWindows::page_url(const WebWindow& window) { return window_page_path(window.spec); }

nlohmann::ordered_json WebWindows::describe() const {
  auto list = nlohmann::ordered_json::array();
  for (const auto& [label, window] : windows_) {
    nlohmann::ordered_json entry;
    entry["label"] = label;
    entry["title"] = window.spec.title;
    entry["url"] = page_url(window);
    entry["visible"] = window.visible;
    entry["focused"] = window.focused;
    entry["x"] = window.position.x;
    entry["y"] = window.position.y;
    entry["width"] = window.size.width;
    entry["height"] = window.size.height;
    entry["decorations"] = window.spec.decorations;
    entry["transparent"] = window.spec.transparent;
    entry["always_on_top"] = window.spec.always_on_top;
    entry["resizable"] = window.spec.resizable;
    entry["skip_taskbar"] = window.spec.skip_taskbar;
    // Null means no region was set; a region without rectangles gives an empty array instead.
    entry["input_region"] = nullptr;
    if (window.input_region) {
      entry["input_region"] = nlohmann::ordered_json::array();
      for (const Rect& r : *window.input_region)
        entry["input_region"].push_back(
            {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
    }
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace velkora::web
