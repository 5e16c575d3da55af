/*
 * Runs the desktop shell as a local web server, with windows kept as records that browser pages
 * show. run() opens the listener, lets the caller set up, then accepts connections and runs the
 * event loop until exit() stops it. Window calls pass through on_ui() and events through
 * post_to_ui(), so both touch the shared ShellCore on the loop's thread. The ShellCore methods at
 * the end track open bridges and connections that have not yet shown the token.
 */
#include "shell/web/web_shell.h"

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/descriptor_limit.h"
#include "shell/ui_call.h"
#include "shell/web/bridge_session.h"
#include "shell/web/shell_core.h"
#include "shell/web/web_auth.h"
#include "util/log.h"
#include "util/random_token.h"
#include "windows/placement.h"

namespace velkora {
namespace {

using boost::asio::ip::tcp;
using web::ShellCore;

// An event as the bridge carries it: {"event": <name>, "payload": <value>}.
std::string event_message(const std::string& event, const nlohmann::ordered_json& payload) {
  nlohmann::ordered_json message;
  message["event"] = event;
  message["payload"] = payload;
  return message.dump();
}

// Many methods pass lambdas that capture their arguments by reference, which relies on on_ui() not
// returning while such a task could still run. Work that is merely posted, as in emit(), captures
// copies instead.
class WebShell final : public Shell {
 public:
  explicit WebShell(WebShellOptions options)
      : core_(options.monitor), requested_port_(options.port) {}

  // Listening comes first, so a port that cannot be bound is reported before setup() does any
  // work, and the port and token exist by then. Clients that connect during setup() wait in the
  // listen queue until accept_next(). The loop is not running yet either, so a task posted from
  // setup() runs once core_.ui.run() starts.
  Result<int> run(std::function<Result<void>()> setup) override {
    auto listening = listen();
    if (!listening) return listening.take_error();
    ui_thread_.id = std::this_thread::get_id();
    log_line("Web shell: http://127.0.0.1:" + std::to_string(core_.port) +
             "/?token=" + core_.token);
    auto ready = setup();
    if (!ready) return ready.take_error();
    accept_next();
    core_.ui.run();
    ui_thread_.stopped = true;
    return exit_code_;
  }

  // Posting puts the write to exit_code_ on the UI thread, ahead of the stop that makes run()
  // return it. Tasks queued behind this one may not run.
  void exit(int code) override {
    post_to_ui([this, code] {
      exit_code_ = code;
      core_.ui.stop();
    });
  }

  void post_to_ui(std::function<void()> task) override {
    boost::asio::post(core_.ui, std::move(task));
  }

  void set_command_dispatcher(CommandDispatcher dispatcher) override {
    core_.dispatcher = std::move(dispatcher);
  }

  void set_close_requested_handler(std::function<void(const std::string&)> handler) override {
    core_.on_close_requested = std::move(handler);
  }

  Result<void> create_tray(TrayHandlers handlers) override {
    return on_ui<Result<void>>([&]() -> Result<void> {
      core_.tray = std::move(handlers);
      return {};
    });
  }

  Result<void> create_window(const WindowSpec& spec) override {
    return on_ui<Result<void>>([&] { return core_.windows.create(spec); });
  }

  bool has_window(const std::string& label) override {
    auto found =
        on_ui<Result<bool>>([&]() -> Result<bool> { return core_.windows.find(label) != nullptr; });
    // A failed on_ui() call counts as no such window.
    return found && *found;
  }

  Result<void> show(const std::string& label) override {
    return on_ui<Result<void>>([&] { return core_.windows.show(label); });
  }

  Result<void> hide(const std::string& label) override {
    return on_ui<Result<void>>([&] { return core_.windows.hide(label); });
  }

  Result<void> focus(const std::string& label) override {
    return on_ui<Result<void>>([&] { return core_.windows.focus(label); });
  }

  Result<bool> is_visible(const std::string& label) override {
    return on_ui<Result<bool>>([&]() -> Result<bool> {
      auto window = core_.windows.get(label);
      if (!window) return window.take_error();
      return (*window)->visible;
    });
  }

  Result<void> request_close(const std::string& label) override {
    return on_ui<Result<void>>([&] { return core_.request_close(label); });
  }

  std::vector<Rect> work_areas() override {
    // The simulated monitor has no panels: its work area is all of it.
    const Monitor& monitor = core_.windows.monitor();
    // At scale 2, a monitor of 3840 by 2160 physical pixels gives an area of 1920 by 1080.
    return {{0, 0, to_logical(monitor.width), to_logical(monitor.height)}};
  }

  std::map<std::string, Position> window_positions() override {
    using Positions = std::map<std::string, Position>;
    auto positions = on_ui<Result<Positions>>([&]() -> Result<Positions> {
      Positions all;
      for (const auto& [label, window] : core_.windows.all())
        all[label] = {to_logical(window.position.x), to_logical(window.position.y)};
      return all;
    });
    // The caller gets an empty map if the call could not be carried out on the UI thread.
    return positions ? *positions : Positions{};
  }

  Result<void> move_window(const std::string& label, Position position) override {
    return with_window(label, [&](web::WebWindow& window) {
      // Windows store physical pixels while callers use logical ones: at scale 1.5, an x of 100 is
      // stored as 150, and window_positions() turns it back into 100.
      window.position = {to_physical(position.x), to_physical(position.y)};
    });
  }

  // A browser cannot pass clicks on to other programs; the region is kept for the page to see.
  Result<void> set_input_region(const std::string& label,
                                std::optional<std::vector<Rect>> region) override {
    return with_window(label, [&](web::WebWindow& window) { window.input_region = region; });
  }

  Result<void> set_keyboard_wanted(const std::string& label, bool) override {
    // The wish has no effect on a browser page, but an unknown label is still reported as an
    // error.
    return with_window(label, [](web::WebWindow&) {});
  }

  // Browser pages are never dragged around the desktop.
  void set_window_moved_handler(std::function<void(const std::string&, Position)>) override {}

  void emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    // The message is serialised on the calling thread, so the task owns its text and `payload`
    // need not outlive the call.
    post_to_ui([this, text = event_message(event, payload)] { core_.broadcast(text); });
  }

  void emit_to(const std::string& label, const std::string& event,
               const nlohmann::ordered_json& payload) override {
    post_to_ui([this, label, text = event_message(event, payload)] { core_.send_to(label, text); });
  }

 private:
  // Each step runs only if the one before succeeded, so the error reported is the first one. With
  // a requested port of 0 the system picks a free one, which is why the port is read back from the
  // acceptor. The cap on unproven connections follows the descriptor limit: 1024 gives 256, 400
  // gives 100, and 40 gives 16 rather than 10.
  Result<void> listen() {
    boost::system::error_code ec;
    acceptor_.emplace(core_.ui);
    const tcp::endpoint endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), requested_port_);
    acceptor_->open(endpoint.protocol(), ec);
    if (!ec) acceptor_->bind(endpoint, ec);
    if (!ec) acceptor_->listen(boost::asio::socket_base::max_listen_connections, ec);
    if (ec)
      return fail("The web shell cannot listen on 127.0.0.1:" + std::to_string(requested_port_) +
                  ": " + ec.message());
    core_.port = acceptor_->local_endpoint().port();
    // A quarter of the descriptors at most for strangers, and never more than needed.
    core_.max_unproven = std::clamp<std::uint64_t>(platform::descriptor_limit() / 4, 16, 256);
    core_.token = random_token();
    return {};
  }

  // Each completed accept starts the next, so one accept at most is pending. An aborted accept
  // ends the chain, a shortage resumes it through the timer, and other errors just skip that
  // connection.
  void accept_next() {
    acceptor_->async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec == boost::asio::error::operation_aborted) return;
      if (out_of_descriptors(ec)) {
        wait_for_descriptors();
        return;
      }
      // Ends the shortage, so that a later one is logged again.
      starved_ = false;
      if (!ec) web::serve_connection(core_, std::move(socket));
      accept_next();
    });
  }

  // Runs `operation` on the window's record on the UI thread, or returns the lookup error without
  // calling it.
  template <class Operation>
  Result<void> with_window(const std::string& label, Operation&& operation) {
    return on_ui<Result<void>>([&]() -> Result<void> {
      auto window = core_.windows.get(label);
      if (!window) return window.take_error();
      operation(**window);
      return {};
    });
  }

  double scale() const {
    const double scale = core_.windows.monitor().scale;
    // to_logical() divides by this, so a zero or negative scale is replaced by 1.
    return scale > 0 ? scale : 1.0;
  }
  int to_logical(int physical) const { return saturate_to_int(physical / scale()); }
  int to_physical(int logical) const { return saturate_to_int(logical * scale()); }

  // Memory and buffer shortages are included because they too need time to clear, so retrying at
  // once would not help.
  static bool out_of_descriptors(const boost::system::error_code& ec) {
    return ec == boost::asio::error::no_descriptors ||
           ec == boost::system::errc::too_many_files_open_in_system ||
           ec == boost::asio::error::no_memory || ec == boost::asio::error::no_buffer_space;
  }

  // Retrying at once would spin: the pending connection stays until a descriptor frees up.
  // Making room among the strangers, then waiting a moment, lets pages in again.
  void wait_for_descriptors() {
    if (!starved_)
      log_line(
          "Web shell: out of file descriptors; closing a connection without a token and "
          "accepting again in 100 ms");
    // Keeps a shortage that lasts over several retries to one log line.
    starved_ = true;
    core_.close_oldest_unproven();
    accept_pause_.expires_after(std::chrono::milliseconds(100));
    accept_pause_.async_wait([this](boost::system::error_code ec) {
      if (!ec) accept_next();
    });
  }

  // Window state lives on the UI thread only.
  template <class R, class Task>
  R on_ui(Task&& task) {
    return call_on_ui<R>(
        ui_thread_, [this](std::function<void()> queued) { post_to_ui(std::move(queued)); },
        std::forward<Task>(task));
  }

  // Declared before the acceptor and the timer, which use its `ui` context, so that it is
  // destroyed after them.
  ShellCore core_;
  std::optional<tcp::acceptor> acceptor_;
  boost::asio::steady_timer accept_pause_{core_.ui};
  bool starved_ = false;  // the last accept ran out of descriptors
  std::uint16_t requested_port_;
  UiThread ui_thread_;
  int exit_code_ = 0;
};

}  // namespace

namespace web {

Result<void> ShellCore::request_close(const std::string& label) {
  if (!windows.find(label)) return fail("window not found: " + label);
  // The handler decides what closing means; the window's record is not changed here, and without a
  // handler the request still succeeds.
  if (on_close_requested) on_close_requested(label);
  return {};
}

void ShellCore::add_bridge(const std::shared_ptr<BridgeSession>& bridge) {
  // An entry expires when its session is destroyed, so the list is pruned whenever a page
  // connects.
  std::erase_if(bridges, [](const std::weak_ptr<BridgeSession>& known) { return known.expired(); });
  bridges.push_back(bridge);
}

// Dead entries go first, so they do not cost a live connection its place. With a cap of 256 and
// 256 live entries, the oldest is closed, 255 remain and the new one makes 256 again. The loop
// also ends when nothing is left to close.
void ShellCore::admit(const std::shared_ptr<UnprovenConnection>& connection) {
  std::erase_if(unproven, [](const auto& known) { return known.expired(); });
  while (unproven.size() >= max_unproven && close_oldest_unproven()) {
  }
  unproven.push_back(connection);
}

// Takes a plain pointer used just for comparison, and clears expired entries in the same pass.
void ShellCore::forget(const UnprovenConnection* connection) {
  std::erase_if(unproven, [connection](const auto& known) {
    auto alive = known.lock();
    return !alive || alive.get() == connection;
  });
}

// Entries whose session has already gone are discarded without counting, since closing them would
// free no descriptor.
bool ShellCore::close_oldest_unproven() {
  while (!unproven.empty()) {
    auto oldest = unproven.front().lock();
    unproven.pop_front();
    if (oldest) {
      oldest->close();
      return true;
    }
  }
  return false;
}

// send() does not change `bridges`, even when it disconnects a page that stopped reading, so the
// loop can go on.
void ShellCore::broadcast(const std::string& text) {
  for (const auto& weak : bridges) {
    if (auto bridge = weak.lock()) bridge->send(text);
  }
}

// Several pages may show the same window and each gets the text; if none is connected, the message
// is not kept for later.
void ShellCore::send_to(const std::string& label, const std::string& text) {
  for (const auto& weak : bridges) {
    auto bridge = weak.lock();
    if (bridge && bridge->window_label() == label) bridge->send(text);
  }
}

}  // namespace web

std::unique_ptr<Shell> make_web_shell(WebShellOptions options) {
  return std::make_unique<WebShell>(options);
}

}  // namespace velkora
