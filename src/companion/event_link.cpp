#include "companion/event_link.h"

#include <chrono>
#include <limits>
#include <string>
#include <string_view>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include "companion/companion_port.h"
#include "companion/link_event.h"
#include "shell/shell.h"
#include "util/log.h"
#include "util/run_on.h"

namespace velkora {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using net::awaitable;
using net::use_awaitable;

// Milliseconds since `start`, as the send logs show them.
std::string elapsed_ms(std::chrono::steady_clock::time_point start) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  return std::to_string(
      duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count());
}

nlohmann::json tts_done_message() { return {{"type", "tts_done"}}; }

// `closed_by_peer`: a close frame arrived, even if the teardown after it failed.
void log_end_of_link(const beast::error_code& ec, bool closed_by_peer) {
  if (ec == websocket::error::closed || closed_by_peer)
    log_line("WebSocket 连接关闭");
  else if (ec == net::error::eof)
    log_line("WebSocket 连接结束");
  else
    log_line("WebSocket 错误: " + ec.message());
}

}  // namespace

// One open connection. Every operation on it runs on its strand.
struct EventLink::Connection {
  explicit Connection(const net::any_io_executor& executor) : ws(net::make_strand(executor)) {}

  awaitable<Result<void>> open(std::uint16_t port) {
    beast::error_code ec;
    auto& socket = beast::get_lowest_layer(ws);
    const net::ip::tcp::endpoint endpoint(net::ip::make_address_v4(service_host), port);
    co_await socket.async_connect(endpoint, net::redirect_error(use_awaitable, ec));
    if (ec) co_return fail(ec.message());
    socket.socket().set_option(net::ip::tcp::no_delay(true), ec);
    socket.expires_never();  // the WebSocket's own time limits take over
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws.read_message_max(max_frame_bytes);
    const std::string host = std::string(service_host) + ":" + std::to_string(port);
    co_await ws.async_handshake(host, "/ws", net::redirect_error(use_awaitable, ec));
    if (ec) co_return fail("handshake: " + ec.message());
    co_return Result<void>();
  }

  awaitable<Result<void>> write_text(std::string text) {
    beast::error_code ec;
    ws.text(true);
    co_await ws.async_write(net::buffer(text), net::redirect_error(use_awaitable, ec));
    if (ec) co_return fail(ec.message());
    co_return Result<void>();
  }

  websocket::stream<beast::tcp_stream> ws;
};

// Unbounded, so the reader never waits for the pages. An error code marks its end: the forwarder
// emits everything queued before it, then stops.
struct EventLink::EventQueue {
  explicit EventQueue(const net::any_io_executor& executor)
      : channel(executor, std::numeric_limits<std::size_t>::max()) {}

  // Queues `event`; dropped when nobody will receive it any more.
  void push(WSEvent event) { (void)channel.try_send(beast::error_code(), std::move(event)); }
  void finish() { (void)channel.try_send(net::error::eof, WSEvent()); }
  void drop_receiver() { channel.close(); }

  net::experimental::concurrent_channel<void(beast::error_code, WSEvent)> channel;
};

EventLink::EventLink() = default;
EventLink::~EventLink() = default;

awaitable<Result<void>> EventLink::connect(Shell& shell, std::uint16_t port) {
  log_line("开始连接 WebSocket");
  const auto executor = co_await net::this_coro::executor;
  auto queue = std::make_shared<EventQueue>(executor);
  {
    auto held = co_await sender_lock_.lock();
    if (events_) events_->finish();
    events_ = queue;
  }

  log_line("正在连接 WebSocket: ws://" + std::string(service_host) + ":" + std::to_string(port) +
           "/ws");
  auto connection = std::make_shared<Connection>(executor);
  auto opened = co_await run_on(connection->ws.get_executor(), connection->open(port));
  if (!opened) {
    log_line("WebSocket 连接失败: " + opened.error());
    queue->drop_receiver();
    co_return fail("连接失败: " + opened.error());
  }
  log_line("WebSocket 连接成功");
  {
    auto held = co_await writer_lock_.lock();
    writer_ = connection;
  }
  net::co_spawn(connection->ws.get_executor(), read_frames(connection), net::detached);
  net::co_spawn(executor, forward_events(shell, queue), net::detached);
  co_return Result<void>();
}

// Runs on the connection's strand until the connection ends.
awaitable<void> EventLink::read_frames(std::shared_ptr<Connection> connection) {
  auto self = shared_from_this();
  beast::flat_buffer buffer;
  for (;;) {
    beast::error_code ec;
    co_await connection->ws.async_read(buffer, net::redirect_error(use_awaitable, ec));
    if (ec) {
      log_end_of_link(ec, connection->ws.reason().code != websocket::close_code::none);
      co_await forget(connection);
      co_return;
    }
    if (connection->ws.got_text()) {
      const std::string_view text(static_cast<const char*>(buffer.data().data()), buffer.size());
      if (auto event = parse_ws_event(text)) co_await push(std::move(event).value());
    }
    buffer.consume(buffer.size());
  }
}

awaitable<void> EventLink::push(WSEvent event) {
  auto held = co_await sender_lock_.lock();
  if (events_) events_->push(std::move(event));
}

// A later connect may have replaced the writer; that newer link stays.
awaitable<void> EventLink::forget(const std::shared_ptr<Connection>& connection) {
  auto held = co_await writer_lock_.lock();
  if (writer_ == connection) writer_.reset();
}

awaitable<Result<void>> EventLink::send(const nlohmann::json& value) {
  const auto started = std::chrono::steady_clock::now();
  auto held = co_await writer_lock_.lock();
  if (!writer_) {
    const std::string ms = elapsed_ms(started);
    log_line("[" + ms + "] WebSocket 未连接，总耗时: " + ms + "ms");
    co_return fail("WebSocket 未连接");
  }
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& e) {
    co_return fail("序列化失败: " + std::string(e.what()));
  }
  auto written = co_await run_on(writer_->ws.get_executor(), writer_->write_text(std::move(text)));
  if (!written) {
    log_line("[" + elapsed_ms(started) + "] WebSocket 消息发送失败: " + written.error());
    co_return fail("发送失败: " + written.error());
  }
  co_return Result<void>();
}

awaitable<Result<void>> EventLink::send_tts_done() {
  const auto started = std::chrono::steady_clock::now();
  auto sent = co_await send(tts_done_message());
  if (!sent) log_line("[" + elapsed_ms(started) + "] tts_done 消息发送失败: " + sent.error());
  co_return sent;
}

awaitable<bool> EventLink::is_connected() {
  auto held = co_await writer_lock_.lock();
  co_return writer_ != nullptr;
}

awaitable<void> EventLink::forward_events(Shell& shell, std::shared_ptr<EventQueue> queue) {
  for (;;) {
    beast::error_code end;
    WSEvent event = co_await queue->channel.async_receive(net::redirect_error(use_awaitable, end));
    if (end) co_return;
    shell.emit("ws-event", to_json(event));
  }
}

}  // namespace velkora
