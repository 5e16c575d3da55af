/*
 * Runs the GTK main loop and owns the page windows and the tray. Work on these goes to the UI
 * thread in one of two ways: on_ui hands back a result, while post_to_ui only queues a task. run
 * prepares the display, icon and web context, then queues the caller's setup and enters the loop.
 * Windows report back through one set of hooks, which forward to the handlers stored by the
 * setters.
 */
#include "shell/gtk/gtk_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "shell/gtk/app_icon.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/monitors.h"
#include "shell/gtk/page_window.h"
#include "shell/gtk/save_downloads.h"
#include "shell/gtk/script_heap.h"
#include "shell/gtk/software_rendering.h"
#include "shell/gtk/tray_icon.h"
#include "shell/ui_call.h"
#include "windows/placement.h"

namespace velkora {
namespace {

using gtk::PageWindow;

Error no_window(const std::string& label) { return fail("window not found: " + label); }

// A desktop start has no console to read: the reason start-up stopped is shown, and the app ends
// once the user has read it.
void tell_start_failed(const std::string& reason) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", "Velkora 无法启动");
  // Passed through "%s" so that a percent sign in the reason is not read as a format.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Velkora");
  gtk_window_set_role(GTK_WINDOW(dialog), "start-failure");
  // Runs a nested main loop and returns only when the dialog has been answered.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// Lists only variables that are set and not empty, such as "WAYLAND_DISPLAY=wayland-0,
// DISPLAY=:0", to show which display was tried.
Error cannot_open_display() {
  std::string names;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) names += std::string(names.empty() ? "" : ", ") + name + "=" + value;
  }
  return fail("The desktop shell cannot open the display (" + names +
              "); --web runs the web shell instead");
}

// A script that hands one event to a page. JSON is valid script; the page-side shell module
// installs __velkoraEmit once it listens.
std::string emit_script(const std::string& event, const nlohmann::ordered_json& payload) {
  const auto text = [](const nlohmann::ordered_json& value) {
    // Invalid UTF-8 is replaced; the default handler would throw and the event would be lost.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  // The event name goes through JSON as well, which quotes and escapes it. `?.` makes the call do
  // nothing on a page that has not installed the function yet, so that page misses the event.
  return "window.__velkoraEmit?.(" + text(event) + ", " + text(payload) + ");";
}

// The hooks capture `this`, so the shell must stay at one address and outlive the windows, tray
// and decodings that use them.
class GtkShell final : public Shell {
 public:
  explicit GtkShell(bool native_wayland) : native_wayland_(native_wayland) {
    // Handlers are looked up when an event arrives, so they may be set after construction; closes
    // and moves are ignored until then. The dispatch hook makes no such test, so the dispatcher
    // must be set before a page sends a command.
    hooks_.close_requested = [this](const std::string& label) {
      if (on_close_requested_) on_close_requested_(label);
    };
    hooks_.dispatch = [this](const std::string& label, const std::string& command,
                             nlohmann::json args, CommandReply reply) {
      dispatcher_(label, command, std::move(args), std::move(reply));
    };
    hooks_.post_to_ui = [this](std::function<void()> task) { post_to_ui(std::move(task)); };
    hooks_.decoder = decoder_.get_executor();
    hooks_.moved = [this](const std::string& label, Position place) {
      if (on_moved_) on_moved_(label, place);
    };
  }

  ~GtkShell() override {
    // Windows and the tray go while GTK still runs on this thread.
    windows_.clear();
    tray_.reset();
    // A decoding still running posts its result through this shell: it must end first.
    decoder_.stop();
    decoder_.join();
  }

  Result<int> run(std::function<Result<void>()> setup) override {
    // Prefer X11 (XWayland under a Wayland session): only there may a window place itself and
    // stay above the others. Pure Wayland still works: the character becomes a layer surface
    // where the compositor offers that, and otherwise the compositor places windows.
    gdk_set_allowed_backends(native_wayland_ ? "wayland" : "x11,*");
    g_set_prgname("velkora");
    g_set_application_name("Velkora");
    if (!gtk_init_check(nullptr, nullptr)) return cannot_open_display();
    // on_ui passes ui_ along, so the id must be in place before setup creates windows. This also
    // means run belongs on the thread that is to be the UI thread.
    ui_.id = std::this_thread::get_id();

    auto icon = gtk::load_app_icon();
    if (!icon) return icon.take_error();
    gtk_window_set_default_icon(*icon);
    // GTK holds its own reference to the default icon, so the one from load_app_icon is given up.
    g_object_unref(*icon);

    context_ = webkit_web_context_get_default();
    // Done before setup is queued, so the first window's page already finds its scheme registered.
    gtk::register_app_scheme(context_);
    gtk::save_downloads_by_asking(context_);

    std::optional<Error> setup_failure;
    // Queued instead of called here, so that setup runs inside gtk_main and gtk_main_quit has a
    // loop to end. A failure gets out through setup_failure, which takes precedence over the exit
    // code.
    post_to_ui([&] {
      auto ready = setup();
      if (!ready) {
        setup_failure = ready.take_error();
        tell_start_failed(setup_failure->message);
        gtk_main_quit();
      }
    });
    gtk_main();
    // Posted tasks no longer run once the loop has ended; ui_ carries that to later on_ui calls.
    ui_.stopped = true;
    if (setup_failure) return *setup_failure;
    return exit_code_;
  }

  void exit(int code) override {
    // Storing the code and quitting form one task on the UI thread, the same thread on which run
    // reads exit_code_, so no lock is needed.
    post_to_ui([this, code] {
      exit_code_ = code;
      gtk_main_quit();
    });
  }

  void post_to_ui(std::function<void()> task) override {
    // GLib allows this call from other threads. Default priority keeps tasks from waiting behind
    // redraws, which GTK runs at a lower one. The task moves to the heap because it outlives this
    // call, and the last callback deletes it even if the source is removed before running.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void set_command_dispatcher(CommandDispatcher dispatcher) override {
    dispatcher_ = std::move(dispatcher);
  }

  void set_close_requested_handler(std::function<void(const std::string&)> handler) override {
    on_close_requested_ = std::move(handler);
  }

  Result<void> create_tray(TrayHandlers handlers) override {
    return on_ui<Result<void>>([&]() -> Result<void> {
      auto tray = gtk::create_tray_icon(std::move(handlers), hooks_.post_to_ui);
      if (!tray) return tray.take_error();
      // Reached only on success, so a failed attempt leaves an existing tray in place.
      tray_ = std::move(tray).value();
      return {};
    });
  }

  Result<void> create_window(const WindowSpec& spec) override {
    return on_ui<Result<void>>([&]() -> Result<void> {
      // Checked in the same UI task as the insertion, so two callers cannot both pass with one
      // label. emplace alone would not do: its argument, a complete PageWindow, is built before
      // the key is compared.
      if (windows_.count(spec.label))
        return fail("a window with label `" + spec.label + "` already exists");
      // Every web view shares an existing one's web process: one process instead of one per window.
      WebKitWebView* related = windows_.empty() ? nullptr : windows_.begin()->second->web_view();
      windows_.emplace(spec.label, std::make_unique<PageWindow>(spec, initial_position(spec),
                                                                context_, related, hooks_));
      return {};
    });
  }

  bool has_window(const std::string& label) override {
    auto found = on_ui<Result<bool>>([&]() -> Result<bool> { return windows_.count(label) > 0; });
    // There is no room for an error in the return type, so a failed UI call counts as no window.
    return found && *found;
  }

  Result<void> show(const std::string& label) override {
    return with_window(label, [](PageWindow& window) { window.show(); });
  }

  Result<void> hide(const std::string& label) override {
    return with_window(label, [](PageWindow& window) { window.hide(); });
  }

  Result<void> focus(const std::string& label) override {
    return with_window(label, [](PageWindow& window) { window.focus(); });
  }

  Result<bool> is_visible(const std::string& label) override {
    return on_ui<Result<bool>>([&]() -> Result<bool> {
      PageWindow* window = find(label);
      if (!window) return no_window(label);
      return window->visible();
    });
  }

  Result<void> request_close(const std::string& label) override {
    // Does not close the window itself: the request takes the same hook the windows are given, and
    // the handler decides. Without a handler this succeeds and does nothing.
    return with_window(label, [&](PageWindow&) { hooks_.close_requested(label); });
  }

  std::vector<Rect> work_areas() override {
    auto areas = on_ui<Result<std::vector<Rect>>>(
        []() -> Result<std::vector<Rect>> { return gtk::work_areas(); });
    return areas ? *areas : std::vector<Rect>{};
  }

  std::map<std::string, Position> window_positions() override {
    using Positions = std::map<std::string, Position>;
    auto positions = on_ui<Result<Positions>>([&]() -> Result<Positions> {
      Positions all;
      for (const auto& [label, window] : windows_) all[label] = window->position();
      return all;
    });
    return positions ? *positions : Positions{};
  }

  Result<void> move_window(const std::string& label, Position position) override {
    return with_window(label, [&](PageWindow& window) { window.move_to(position); });
  }

  Result<void> set_input_region(const std::string& label,
                                std::optional<std::vector<Rect>> region) override {
    return with_window(label, [&](PageWindow& window) { window.set_input_region(region); });
  }

  Result<void> set_keyboard_wanted(const std::string& label, bool wanted) override {
    return with_window(label, [&](PageWindow& window) { window.set_keyboard_wanted(wanted); });
  }

  void set_window_moved_handler(
      std::function<void(const std::string&, Position)> handler) override {
    on_moved_ = std::move(handler);
  }

  void emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    // The script is built on the caller's thread and stored in the task, so `payload` need not
    // outlive this call.
    post_to_ui([this, script = emit_script(event, payload)] {
      for (auto& [label, window] : windows_) window->run_script(script);
    });
  }

  void emit_to(const std::string& label, const std::string& event,
               const nlohmann::ordered_json& payload) override {
    post_to_ui([this, label, script = emit_script(event, payload)] {
      // Looked up when the task runs, so a window that has gone by then is skipped without an
      // error.
      if (PageWindow* window = find(label)) window->run_script(script);
    });
  }

 private:
  // The pointer is good only while the window stays in windows_, so it must not be kept beyond the
  // current UI task.
  PageWindow* find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  // Lookup and operation share one UI task, so the window cannot be removed between them by
  // another task.
  template <class Operation>
  Result<void> with_window(const std::string& label, Operation&& operation) {
    return on_ui<Result<void>>([&]() -> Result<void> {
      PageWindow* window = find(label);
      if (!window) return no_window(label);
      operation(*window);
      return {};
    });
  }

  template <class R, class Task>
  R on_ui(Task&& task) {
    return call_on_ui<R>(ui_, hooks_.post_to_ui, std::forward<Task>(task));
  }

  // Logical position for a new window: the one its spec gives, centred on the primary monitor,
  // or none to leave it to the platform.
  static std::optional<Position> initial_position(const WindowSpec& spec) {
    // A position in the spec wins over centring.
    if (spec.position) return spec.position;
    if (!spec.centered) return std::nullopt;
    auto primary = gtk::primary_monitor();
    if (!primary) return std::nullopt;
    const Position centred = centered_position(primary->monitor, spec.size);
    // The centred place is relative to the monitor, so its origin is added: (560, 240) on a
    // monitor at (1920, 0) gives (2480, 240).
    return Position{primary->origin.x + centred.x, primary->origin.y + centred.y};
  }

  bool native_wayland_;
  UiThread ui_;
  // One thread, so decodings run one after another.
  boost::asio::thread_pool decoder_{1};
  gtk::PageHooks hooks_;
  CommandDispatcher dispatcher_;
  std::function<void(const std::string&)> on_close_requested_;
  std::function<void(const std::string&, Position)> on_moved_;
  WebKitWebContext* context_ = nullptr;
  // Ordered by label, so begin() in create_window is the first label in order, not the oldest
  // window.
  std::map<std::string, std::unique_ptr<PageWindow>> windows_;
  std::unique_ptr<gtk::TrayIcon> tray_;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<Shell> make_gtk_shell(bool native_wayland) {
  // Both before the shell's decoder thread starts.
  gtk::rasterise_on_drawing_thread();
  gtk::collect_script_garbage_sooner();
  // The pool is a member and starts its thread as it is constructed, so this has to remain the
  // last step.
  return std::make_unique<GtkShell>(native_wayland);
}

}  // namespace velkora
