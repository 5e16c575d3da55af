#pragma once
// State shared by the web shell and its HTTP and bridge sessions. Everything here is used on
// the UI thread (the thread running `ui`) only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "shell/shell.h"
#include "shell/web/web_windows.h"

namespace velkora::web {

class BridgeSession;

struct ShellCore {
  explicit ShellCore(Monitor monitor) : windows(monitor) {}

  boost::asio::io_context ui{1};
  std::string token;
  std::uint16_t port = 0;
  WebWindows windows;
  CommandDispatcher dispatcher;
  std::function<void(const std::string& label)> on_close_requested;
  std::optional<TrayHandlers> tray;
  std::vector<std::weak_ptr<BridgeSession>> bridges;

  // Raises a close request for `label` as a window's close button would.
  Result<void> request_close(const std::string& label);
  // Registers an open bridge for broadcasts, forgetting the ones that have closed.
  void add_bridge(const std::shared_ptr<BridgeSession>& bridge);
  // Sends one text message to every open bridge.
  void broadcast(const std::string& text);
  // Sends one text message to the open bridges of window `label`.
  void send_to(const std::string& label, const std::string& text);
};

// Serves one accepted connection: HTTP requests, or the bridge after a WebSocket upgrade.
void serve_connection(ShellCore& core, boost::asio::ip::tcp::socket socket);

}  // namespace velkora::web
