/*
 * Lets code that needs a shell run in a test without a desktop. Operations that can report failure
 * return "no shell", queries come back empty, and handlers and posted tasks are discarded, so
 * callers take their no-window paths. The list of event names is the only state, shared between
 * emit and its reader under a mutex.
 */
#pragma once
// A shell for tests of code that reaches the shell only to tell pages something: every window
// operation refuses, and the names of the events emitted are kept.

#include <mutex>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace velkora::test {

class NoShell : public Shell {
 public:
  // The startup callback is never called, so nothing placed in it happens.
  Result<int> run(std::function<Result<void>()>) override { return fail("no shell"); }
  void exit(int) override {}
  // The task is dropped, not run inline; a test that waits for its effect would wait forever.
  void post_to_ui(std::function<void()>) override {}
  void set_command_dispatcher(CommandDispatcher) override {}
  void set_close_requested_handler(std::function<void(const std::string&)>) override {}
  Result<void> create_tray(TrayHandlers) override { return fail("no shell"); }
  Result<void> create_window(const WindowSpec&) override { return fail("no shell"); }
  // With this answer, code such as ClickThrough::apply returns before it tries the window.
  bool has_window(const std::string&) override { return false; }
  Result<void> show(const std::string&) override { return fail("no shell"); }
  Result<void> hide(const std::string&) override { return fail("no shell"); }
  Result<void> focus(const std::string&) override { return fail("no shell"); }
  Result<bool> is_visible(const std::string&) override { return fail("no shell"); }
  Result<void> request_close(const std::string&) override { return fail("no shell"); }
  std::vector<Rect> work_areas() override { return {}; }
  std::map<std::string, Position> window_positions() override { return {}; }
  Result<void> move_window(const std::string&, Position) override { return fail("no shell"); }
  Result<void> set_input_region(const std::string&, std::optional<std::vector<Rect>>) override {
    return fail("no shell");
  }
  Result<void> set_keyboard_wanted(const std::string&, bool) override { return fail("no shell"); }
  void set_window_moved_handler(std::function<void(const std::string&, Position)>) override {}
  // Keeps the name and drops the payload; repeated events are stored each time, in order of
  // arrival.
  void emit(const std::string& event, const nlohmann::ordered_json&) override {
    std::lock_guard hold(mutex_);
    emitted_.push_back(event);
  }
  void emit_to(const std::string&, const std::string&, const nlohmann::ordered_json&) override {}

  // Returns a copy made under the lock, so later events do not change what the test holds.
  std::vector<std::string> emitted() {
    std::lock_guard hold(mutex_);
    return emitted_;
  }

 private:
  std::mutex mutex_;  // guards emitted_
  std::vector<std::string> emitted_;
};

}  // namespace velkora::test
