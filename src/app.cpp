/*
 * Wires the program together and takes it down again. Parsed options choose a shell, the shell and
 * a thread pool go into one AppState, and callbacks capturing that state by reference are
 * registered before the shell's loop runs setup. Once the loop returns, the companion service is
 * ended before the pool, whatever the result. Exit codes: 2 for bad options, 1 for a failed run, 0
 * when another instance took over, otherwise the shell's own.
 */
#include "app.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "app_lifecycle.h"
#include "app_options.h"
#include "app_state.h"
#include "command_dispatch.h"
#include "platform/descriptor_limit.h"
#include "platform/private_files.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/web/web_shell.h"
#include "util/log.h"
#include "windows/character_settings.h"

namespace velkora {
namespace {

constexpr const char* app_identifier = "com.hollenby.velkora";

// A variable that is set but empty counts as no display.
bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::unique_ptr<Shell> make_shell(const AppOptions& options) {
  if (!options.web) {
    if (has_display()) return make_gtk_shell(options.wayland);
    log_line("No display found (DISPLAY and WAYLAND_DISPLAY are unset); using the web shell");
  }
  return make_web_shell(WebShellOptions{options.web_port, options.web_monitor});
}

// hardware_concurrency() may return 0 when the count is unknown, so 0 and 1 both become 2, while 8
// stays 8.
unsigned runtime_threads() { return std::max(2u, std::thread::hardware_concurrency()); }

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto options = parse_app_options(args);
  if (!options) {
    log_error_line(options.error());
    return 2;
  }

  platform::create_private_files();
  if (auto limit = platform::raise_descriptor_limit(); !limit) log_error_line(limit.error());

  // Declaration order matters: app refers to shell and runtime, and locals are destroyed in
  // reverse, so app goes first.
  std::unique_ptr<Shell> shell = make_shell(*options);
  boost::asio::thread_pool runtime(runtime_threads());
  AppState app{*shell, runtime, nullptr};

  // Claimed before setup, so a second launch returns without opening the database or starting a
  // service.
  auto claim = platform::claim_single_instance(
      app_identifier, args, [&app](const std::vector<std::string>&) {
        app.shell.post_to_ui([&app] { focus_main_window_for_second_launch(app); });
      });
  if (!claim) {
    log_error_line("Single-instance guard unavailable: " + claim.error());
  } else if (claim->handed_over) {
    return 0;
  }

  shell->set_command_dispatcher([&app](const std::string& label, const std::string& name,
                                       nlohmann::json call_args, CommandReply reply) {
    dispatch_command(app, label, name, std::move(call_args), std::move(reply));
  });
  shell->set_close_requested_handler(
      [&app](const std::string& label) { hide_instead_of_closing(app, label); });
  shell->set_window_moved_handler([&app](const std::string& label, Position place) {
    remember_window_place(app, label, place);
  });
  auto termination = platform::watch_termination_signals([&app] {
    log_line("Termination signal received → exiting");
    app.shell.post_to_ui([&app] { app.shell.exit(0); });
  });
  if (!termination) log_error_line(termination.error());

  auto exit_code = shell->run([&app] { return setup_application(app); });
  // Ending the service also stops the reminder clock and the event link, which use the pool's
  // executor, so the pool must still exist. join() then waits for running tasks that may still
  // refer to app.
  kill_service_on_exit(app);
  runtime.stop();
  runtime.join();
  if (!exit_code) {
    log_error_line(exit_code.error());
    return 1;
  }
  return *exit_code;
}

}  // namespace velkora
