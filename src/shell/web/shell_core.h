#pragma once
// State shared by the web shell and its HTTP and bridge sessions. Everything here is used on
// the UI thread (the thread running `ui`) only, but for `decoder`, which takes posted tasks.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include "shell/shell.h"
#include "shell/web/web_windows.h"

namespace velkora::web {

class BridgeSession;

// A connection that has not shown the token yet, which the shell may close to make room.
class UnprovenConnection {
 public:
  virtual ~UnprovenConnection() = default;
  virtual void close() = 0;
};

struct ShellCore {
  explicit ShellCore(Monitor monitor) : windows(monitor) {}

  boost::asio::io_context ui{1};
  // Decodes large page messages off the UI thread. Declared after `ui`, so it is joined first
  // and its last tasks can still post their results there.
  boost::asio::thread_pool decoder{1};
  std::string token;
  std::uint16_t port = 0;
  WebWindows windows;
  CommandDispatcher dispatcher;
  std::function<void(const std::string& label)> on_close_requested;
  std::optional<TrayHandlers> tray;
  std::vector<std::weak_ptr<BridgeSession>> bridges;
  // Connections still to show the token, oldest first. Capped well below the open-file limit
  // so that pages and the service link always find a descriptor.
  std::list<std::weak_ptr<UnprovenConnection>> unproven;
  std::size_t max_unproven = 256;

  // Raises a close request for `label` as a window's close button would.
  Result<void> request_close(const std::string& label);
  // Registers an open bridge for broadcasts, forgetting the ones that have closed.
  void add_bridge(const std::shared_ptr<BridgeSession>& bridge);
  // Counts `connection` as unproven, first closing the oldest when the cap is reached.
  void admit(const std::shared_ptr<UnprovenConnection>& connection);
  // Stops counting `connection`: it showed the token, or it ended.
  void forget(const UnprovenConnection* connection);
  // Closes the oldest unproven connection; false when there is none.
  bool close_oldest_unproven();
  // Sends one text message to every open bridge.
  void broadcast(const std::string& text);
  // Sends one text message to the open bridges of window `label`.
  void send_to(const std::string& label, const std::string& text);
};

// Serves one accepted connection: HTTP requests, or the bridge after a WebSocket upgrade.
void serve_connection(ShellCore& core, boost::asio::ip::tcp::socket socket);

}  // namespace velkora::web
