#pragma once
// The desktop-shell layer: what the core needs from a shell, whichever backend provides it
// (real desktop windows, or the web shell that serves every window to a browser).
//
// Threading: run() owns the calling thread, which becomes the UI thread. Every other member may
// be called from any thread; window operations are carried to the UI thread and answered there.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora {

struct Size {
  int width = 0;
  int height = 0;
};

struct Position {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A monitor's full size in physical pixels and its scale factor.
struct Monitor {
  int width = 0;
  int height = 0;
  double scale = 1.0;
};

struct WindowSpec {
  std::string label;
  std::string page;  // address inside the embedded assets, e.g. "index.html?view=live2d"
  std::string title;
  Size size;
  Size min_size;
  Size max_size;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool resizable = true;
  bool skip_taskbar = false;
  bool centered = false;
  // The page hears where the pointer is anywhere on the screen (event "pointer"), where the
  // shell can tell.
  bool follows_pointer = false;
  std::optional<Position> position;  // logical coordinates; none leaves it to the platform
  // The character window: on a Wayland compositor that offers layer surfaces it becomes one on
  // the overlay layer, anchored to the lower right.
  bool overlay = false;
};

// How the shell hands a page's command call to the core. `reply` must be called exactly once,
// from any thread.
using CommandReply = std::function<void(Result<nlohmann::ordered_json>)>;
using CommandDispatcher =
    std::function<void(const std::string& window_label, const std::string& command,
                       nlohmann::json args, CommandReply reply)>;

// The tray icon's menu entries ("toggle", "setting", "quit") and left click; both on the UI thread.
struct TrayHandlers {
  std::function<void(const std::string& entry_id)> on_menu;
  std::function<void()> on_left_click;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Runs the event loop on the calling thread until exit(). `setup` runs once on it when the loop
  // is ready; a failed setup ends the loop and run() returns that failure. Otherwise returns the
  // exit code given to exit().
  virtual Result<int> run(std::function<Result<void>()> setup) = 0;

  // Asks the loop to end with `code`; run() returns after pending UI work.
  virtual void exit(int code) = 0;

  // Queues `task` to run on the UI thread; dropped when the loop has ended.
  virtual void post_to_ui(std::function<void()> task) = 0;

  virtual void set_command_dispatcher(CommandDispatcher dispatcher) = 0;
  // Called on the UI thread whenever a window is asked to close; the window stays open.
  virtual void set_close_requested_handler(
      std::function<void(const std::string& label)> handler) = 0;
  // Builds the tray icon with its three entries and the tooltip "Velkora".
  virtual Result<void> create_tray(TrayHandlers handlers) = 0;

  // Window operations by label. A label without a window fails with the shell's error.
  virtual Result<void> create_window(const WindowSpec& spec) = 0;
  virtual bool has_window(const std::string& label) = 0;
  virtual Result<void> show(const std::string& label) = 0;
  virtual Result<void> hide(const std::string& label) = 0;
  virtual Result<void> focus(const std::string& label) = 0;
  virtual Result<bool> is_visible(const std::string& label) = 0;
  // Raises a close request, as the window's own close button would.
  virtual Result<void> request_close(const std::string& label) = 0;
  // The work areas (without panels and docks) of the monitors present, in logical desktop
  // coordinates, the primary monitor's first; empty when the platform cannot tell.
  virtual std::vector<Rect> work_areas() = 0;
  // The logical position of every window; a hidden one's is where it was.
  virtual std::map<std::string, Position> window_positions() = 0;
  // Moves the window to a logical desktop position.
  virtual Result<void> move_window(const std::string& label, Position position) = 0;
  // Lets only `region` (rectangles in the window's logical coordinates) take pointer input, so
  // clicks elsewhere reach what lies below; none gives the whole window back its input.
  virtual Result<void> set_input_region(const std::string& label,
                                        std::optional<std::vector<Rect>> region) = 0;
  // Whether the window wants the keyboard (an overlay surface takes it only while asked to).
  virtual Result<void> set_keyboard_wanted(const std::string& label, bool wanted) = 0;
  // Called on the UI thread when the user has finished dragging a window, with its logical place.
  virtual void set_window_moved_handler(
      std::function<void(const std::string& label, Position position)> handler) = 0;

  // Sends an event to every page of every window.
  virtual void emit(const std::string& event, const nlohmann::ordered_json& payload) = 0;
  // Sends an event to the pages of window `label` only; nothing when it has none.
  virtual void emit_to(const std::string& label, const std::string& event,
                       const nlohmann::ordered_json& payload) = 0;
};

}  // namespace velkora
