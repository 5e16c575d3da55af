/*
 * Checks which shell operations the tray's menu and left-click handlers ask for, without opening
 * real windows. Each table row seeds a fake shell with existing windows, visible windows and
 * operations that must fail, then fires one handler built by make_tray_handlers. The fake logs
 * requests in order, and the row passes only if the whole log equals the expected list. The worker
 * pool is joined before the comparison, so background work has finished by then.
 */
#include "windows/tray.h"

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include <set>
#include <string>
#include <vector>

#include "app_state.h"

namespace velkora {
namespace {

// A shell that only records what the tray asks of it; each operation can be made to fail.
class RecordingShell final : public Shell {
 public:
  // Seeded by the test and never changed by the fake: creating, showing or hiding a window leaves
  // these sets as they were, so a later query still gives the starting state.
  std::set<std::string> windows;
  std::set<std::string> visible;
  std::set<std::string> failing;  // "show", "focus", "hide", "is_visible", "create"
  std::vector<std::string> calls;

  Result<int> run(std::function<Result<void>()>) override { return 0; }
  void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
  // The callback is dropped, so work handed to the UI thread never runs here and leaves no entry
  // in the log.
  void post_to_ui(std::function<void()>) override {}
  void set_command_dispatcher(CommandDispatcher) override {}
  void set_close_requested_handler(std::function<void(const std::string&)>) override {}
  Result<void> create_tray(TrayHandlers) override { return {}; }

  Result<void> create_window(const WindowSpec& spec) override {
    return record("create", spec.label);
  }
  bool has_window(const std::string& label) override { return windows.count(label) > 0; }
  Result<void> show(const std::string& label) override { return record("show", label); }
  Result<void> hide(const std::string& label) override { return record("hide", label); }
  Result<void> focus(const std::string& label) override { return record("focus", label); }
  // Queries are not logged, so expected lists hold only actions. A forced failure wins over the
  // visible set, even for a window listed there.
  Result<bool> is_visible(const std::string& label) override {
    if (failing.count("is_visible")) return fail("cannot tell");
    return visible.count(label) > 0;
  }
  Result<void> request_close(const std::string&) override { return {}; }
  // No monitor: the new main window is not moved, so the placement task asks nothing more.
  std::vector<Rect> work_areas() override { return {}; }
  std::map<std::string, Position> window_positions() override { return {}; }
  Result<void> move_window(const std::string&, Position) override { return {}; }
  Result<void> set_input_region(const std::string&, std::optional<std::vector<Rect>>) override {
    return {};
  }
  Result<void> set_keyboard_wanted(const std::string&, bool) override { return {}; }
  void set_window_moved_handler(std::function<void(const std::string&, Position)>) override {}
  void emit(const std::string&, const nlohmann::ordered_json&) override {}
  void emit_to(const std::string&, const std::string&, const nlohmann::ordered_json&) override {}

 private:
  Result<void> record(const std::string& operation, const std::string& label) {
    // Logged before the failure check, so a failed attempt still shows up. With "show" failing,
    // the log can read "show main", "focus main", which proves the handler went on after the
    // error.
    calls.push_back(operation + " " + label);
    if (failing.count(operation)) return fail(operation + " failed");
    return {};
  }
};

struct Case {
  const char* name;
  std::string action;  // a menu entry id, or "click"
  std::set<std::string> windows;
  std::set<std::string> visible;
  std::set<std::string> failing;
  // The complete log in order; an extra, missing or reordered call fails the row.
  std::vector<std::string> expected;
};

TEST(TrayHandlers, DecisionTable) {
  // An unknown visibility is settled differently by each action: toggle treats the window as
  // visible and hides it, while a click treats it as hidden and shows it. "Quit" differs from
  // "quit" only in case, so that row pins exact matching of ids.
  const std::vector<Case> cases = {
      {"toggle hides a visible character", "toggle", {"main"}, {"main"}, {}, {"hide main"}},
      {"toggle shows and focuses a hidden one",
       "toggle",
       {"main"},
       {},
       {},
       {"show main", "focus main"}},
      {"toggle hides when visibility is unknown",
       "toggle",
       {"main"},
       {},
       {"is_visible"},
       {"hide main"}},
      {"toggle focuses even when showing failed",
       "toggle",
       {"main"},
       {},
       {"show"},
       {"show main", "focus main"}},
      {"toggle creates a missing character window", "toggle", {}, {}, {}, {"create main"}},
      {"setting shows and focuses an existing window",
       "setting",
       {"main", "setting"},
       {"main"},
       {},
       {"show setting", "focus setting"}},
      {"setting creates a missing window", "setting", {"main"}, {"main"}, {}, {"create setting"}},
      {"setting focuses even when showing failed",
       "setting",
       {"setting"},
       {},
       {"show"},
       {"show setting", "focus setting"}},
      {"quit exits with 0", "quit", {"main"}, {"main"}, {}, {"exit 0"}},
      {"an unknown entry does nothing", "Quit", {"main"}, {"main"}, {}, {}},
      {"a click only focuses a visible character", "click", {"main"}, {"main"}, {}, {"focus main"}},
      {"a click shows and focuses a hidden one",
       "click",
       {"main"},
       {},
       {},
       {"show main", "focus main"}},
      {"a click shows when visibility is unknown",
       "click",
       {"main"},
       {"main"},
       {"is_visible"},
       {"show main", "focus main"}},
      {"a click creates a missing character window", "click", {}, {}, {}, {"create main"}},
      {"a failed creation is dropped", "click", {}, {}, {"create"}, {"create main"}},
  };
  for (const Case& c : cases) {
    RecordingShell shell;
    shell.windows = c.windows;
    shell.visible = c.visible;
    shell.failing = c.failing;
    boost::asio::thread_pool runtime(1);
    AppState app{shell, runtime, nullptr};
    TrayHandlers handlers = make_tray_handlers(app);
    if (c.action == "click") {
      handlers.on_left_click();
    } else {
      handlers.on_menu(c.action);
    }
    // Waits for tasks queued on the pool. Without it the log could be read while a worker still
    // writes to it, and a task could outlive app, which is destroyed before runtime.
    runtime.join();
    // A mismatch does not stop the loop, so the remaining rows still run; the name tells which one
    // failed.
    EXPECT_EQ(shell.calls, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace velkora
