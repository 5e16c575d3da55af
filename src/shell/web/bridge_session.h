#pragma once
// One page's bridge: a WebSocket carrying command calls, their answers, and events.
// Client → shell: {"id": <integer>, "cmd": "<name>", "args": {…}}
// Shell → client: {"id": <same>, "ok": <result>} or {"id": <same>, "error": "<text>"},
// and events as {"event": "<name>", "payload": <value>}.

#include <deque>
#include <memory>
#include <string>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "shell/web/bridge_call.h"
#include "shell/web/shell_core.h"

namespace velkora::web {

class BridgeSession : public std::enable_shared_from_this<BridgeSession> {
 public:
  BridgeSession(ShellCore& core, boost::beast::tcp_stream stream, std::string window_label);

  // Completes the WebSocket handshake for `request` and starts reading.
  void start(const boost::beast::http::request<boost::beast::http::string_body>& request);

  // Queues one text message; messages go out whole and in order. A page whose unread messages
  // pile up past a cap is disconnected.
  void send(std::string text);

  const std::string& window_label() const { return window_label_; }

 private:
  void read_next();
  void run(BridgeCall call);
  void answer_window_operation(const nlohmann::ordered_json& id, const std::string& command);
  void write_next();
  // Ends the connection of a page that stopped reading, forgetting what it did not read.
  void drop();

  ShellCore& core_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  std::string window_label_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::size_t unsent_bytes_ = 0;  // the sum of outbox_'s sizes
  bool open_ = false;
  bool dropped_ = false;
};

}  // namespace velkora::web
