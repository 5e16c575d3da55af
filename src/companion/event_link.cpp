/*
 * Holds one WebSocket to the companion service and reopens it after a drop. keep() opens a
 * connection, adopt() makes it the link in writer_ and starts read_frames() on its strand, and
 * send() writes through it. When reading fails, forget() empties the slot and the closed `ended`
 * channel wakes keep() to try again. writer_ is used under writer_lock_, while generation_ retires
 * older keep() loops. The object must be owned by a shared_ptr, because its coroutines keep it
 * alive through shared_from_this().
 */
#include "companion/event_link.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include "assistant_tools/tool_calls.h"
#include "companion/companion_http.h"
#include "companion/event_audience.h"
#include "companion/link_messages.h"
#include "util/log.h"
#include "util/run_on.h"

namespace velkora {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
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

std::string link_url(std::uint16_t port) {
  return "ws://" + std::string(service_host) + ":" + std::to_string(port) + "/ws";
}

// The doubled braces make an object, {"type": "tts_done"}, not an array of two strings.
nlohmann::json tts_done_message() { return {{"type", "tts_done"}}; }

// `closed` : a close frame arrived, or the core closed the link itself.
void log_end_of_link(const beast::error_code& ec, bool closed) {
  // Closing the socket locally surfaces as an ordinary read error, so `closed` has to be tested
  // before the other cases.
  if (ec == websocket::error::closed || closed)
    log_line("WebSocket 连接关闭");
  else if (ec == net::error::eof)
    log_line("WebSocket 连接结束");
  else
    log_line("WebSocket 错误: " + ec.message());
}

awaitable<void> pause(std::chrono::milliseconds interval) {
  net::steady_timer timer(co_await net::this_coro::executor, interval);
  beast::error_code ignored;
  co_await timer.async_wait(net::redirect_error(use_awaitable, ignored));
}

}  // namespace

// One open connection. Every operation on it runs on its strand.
struct EventLink::Connection {
  explicit Connection(const net::any_io_executor& executor)
      : ws(net::make_strand(executor)), ended(executor, 1) {}

  awaitable<Result<void>> open(CompanionAddress to) {
    beast::error_code ec;
    auto& socket = beast::get_lowest_layer(ws);
    const net::ip::tcp::endpoint endpoint(net::ip::make_address_v4(service_host), to.port);
    co_await socket.async_connect(endpoint, net::redirect_error(use_awaitable, ec));
    if (ec) co_return fail(ec.message());
    socket.socket().set_option(net::ip::tcp::no_delay(true), ec);
    socket.expires_never();  // the WebSocket's own time limits take over
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    // The stream stores the decorator beyond this coroutine's parameters, so it owns a copy of the
    // token. It must be set before the handshake, whose request it fills in.
    ws.set_option(websocket::stream_base::decorator([token = to.token](websocket::request_type& r) {
      if (!token.empty()) r.set(http::field::authorization, bearer(token));
    }));
    // A larger message fails the read, which ends the connection.
    ws.read_message_max(max_frame_bytes);
    const std::string host = std::string(service_host) + ":" + std::to_string(to.port);
    co_await ws.async_handshake(host, "/ws", net::redirect_error(use_awaitable, ec));
    if (ec) co_return fail("handshake: " + ec.message());
    co_return Result<void>();
  }

  // Taken by value: the coroutine frame keeps the bytes alive until the write completes.
  awaitable<Result<void>> write_text(std::string text) {
    beast::error_code ec;
    ws.text(true);
    co_await ws.async_write(net::buffer(text), net::redirect_error(use_awaitable, ec));
    if (ec) co_return fail(ec.message());
    co_return Result<void>();
  }

  // Waits until the reader has ended.
  awaitable<void> wait_until_ended() {
    beast::error_code closed;
    // Nothing is sent on this channel. Its closing completes the wait with an error, and a wait
    // begun after the closing returns at once.
    co_await ended.async_receive(net::redirect_error(use_awaitable, closed));
  }

  websocket::stream<beast::tcp_stream> ws;
  net::experimental::concurrent_channel<void(beast::error_code)>
      ended;  // closed as the reader ends
  // Atomic because let_go() sets it outside the strand on which the reader checks it.
  std::atomic<bool> closed_by_core = false;
};

EventLink::EventLink(net::any_io_executor executor, std::shared_ptr<EventAudience> audience,
                     std::function<void(ToolCall)> tool_calls)
    : executor_(std::move(executor)),
      audience_(std::move(audience)),
      tool_calls_(std::move(tool_calls)) {}
EventLink::~EventLink() = default;

void EventLink::keep_open(CompanionAddress to) {
  // An earlier keep() loop sees the new number at its next check and ends.
  const auto generation = ++generation_;
  net::co_spawn(executor_, keep(generation, std::move(to)), net::detached);
}

void EventLink::let_go() {
  // Raised before the coroutine runs, so a connection still being opened by keep() is discarded
  // rather than adopted.
  ++generation_;
  net::co_spawn(
      executor_,
      [self = shared_from_this()]() -> awaitable<void> {
        // A send in progress holds this lock, so it finishes before the slot is emptied.
        auto held = co_await self->writer_lock_.lock();
        if (!self->writer_) co_return;
        // With the slot already empty, the reader's forget() finds another value there and does
        // not announce the loss a second time.
        auto connection = std::exchange(self->writer_, nullptr);
        connection->closed_by_core = true;
        self->audience_->announce_link(false);
        // The socket belongs to the strand, where the reader is still using it, so the close is
        // posted there.
        net::post(connection->ws.get_executor(), [connection] {
          beast::error_code ignored;
          beast::get_lowest_layer(connection->ws).socket().close(ignored);  // the reader ends
        });
      },
      net::detached);
}

// Runs until a later keep_open() or let_go(). After a drop waits first_retry; after each failed
// try waits twice as long as before, up to last_retry. A failure is logged once, until it heals.
awaitable<void> EventLink::keep(std::uint64_t generation, CompanionAddress to) {
  auto self = shared_from_this();
  log_line("正在连接 WebSocket: " + link_url(to.port));
  auto retry_after = first_retry;
  bool failing = false;
  while (is_current(generation)) {
    std::chrono::milliseconds wait = first_retry;
    // The link may be one adopted in the last pass or one made by connect(); either way this loop
    // waits for its end instead of opening a second.
    if (auto open_now = co_await writer()) {
      co_await open_now->wait_until_ended();
      retry_after = first_retry;
    } else {
      auto opened = co_await open(to);
      // Let go or replaced during the attempt: leaving the loop drops the new connection without
      // adopting it.
      if (!is_current(generation)) break;
      if (opened) {
        failing = false;
        retry_after = first_retry;
        co_await adopt(std::move(opened).value());
        // Skips the pause; the next pass finds the link in the slot and waits on it.
        continue;
      }
      if (!failing) log_line("WebSocket 连接失败: " + opened.error());
      failing = true;
      wait = retry_after;
      // With first_retry as f, successive failures wait f, 2f, 4f and so on, capped at last_retry.
      retry_after = std::min(retry_after * 2, last_retry);
    }
    if (!is_current(generation)) break;
    co_await pause(wait);
  }
}

awaitable<Result<std::shared_ptr<EventLink::Connection>>> EventLink::open(
    const CompanionAddress& to) {
  auto connection = std::make_shared<Connection>(executor_);
  // The whole opening runs on the strand, as every later operation on the connection does.
  auto opened = co_await run_on(connection->ws.get_executor(), connection->open(to));
  if (!opened) co_return opened.take_error();
  co_return connection;
}

// A connection opened while another is the link is dropped.
awaitable<void> EventLink::adopt(std::shared_ptr<Connection> connection) {
  auto held = co_await writer_lock_.lock();
  // Checked and filled under one lock, so keep() and connect() racing each other cannot both
  // install a link.
  if (writer_) co_return;
  writer_ = connection;
  log_line("WebSocket 连接成功");
  audience_->announce_link(true);
  // Started while the lock is held: the reader's forget() has to wait for it, so "connected" is
  // announced before any loss.
  net::co_spawn(connection->ws.get_executor(), read_frames(connection), net::detached);
}

// A single try without retries. The check and the adoption lock separately, so another link may
// win in between; this connection is then dropped, and the call still succeeds.
awaitable<Result<void>> EventLink::connect(CompanionAddress to) {
  if (co_await is_connected()) co_return Result<void>();
  log_line("开始连接 WebSocket");
  log_line("正在连接 WebSocket: " + link_url(to.port));
  auto opened = co_await open(to);
  if (!opened) {
    log_line("WebSocket 连接失败: " + opened.error());
    co_return fail("连接失败: " + opened.error());
  }
  co_await adopt(std::move(opened).value());
  co_return Result<void>();
}

// Runs on the connection's strand until the connection ends.
awaitable<void> EventLink::read_frames(std::shared_ptr<Connection> connection) {
  auto self = shared_from_this();
  const LinkMessageTargets targets{*audience_, tool_calls_};
  beast::flat_buffer buffer;
  for (;;) {
    beast::error_code ec;
    co_await connection->ws.async_read(buffer, net::redirect_error(use_awaitable, ec));
    if (ec) {
      // A reason code other than none means the peer's close frame arrived.
      log_end_of_link(ec, connection->closed_by_core ||
                              connection->ws.reason().code != websocket::close_code::none);
      // The slot is emptied before `ended` closes, so the keep() loop this wakes does not find the
      // dead connection there.
      co_await forget(connection);
      connection->ended.close();
      co_return;
    }
    if (connection->ws.got_text()) {
      // The view points into the buffer and is valid only until the consume below. Binary messages
      // are skipped.
      dispatch_link_message(
          std::string_view(static_cast<const char*>(buffer.data().data()), buffer.size()), targets);
    }
    // async_read appends, so without this the next message would be handed on with the old one in
    // front.
    buffer.consume(buffer.size());
  }
}

awaitable<std::shared_ptr<EventLink::Connection>> EventLink::writer() {
  auto held = co_await writer_lock_.lock();
  co_return writer_;
}

// A connection that is no longer the link (let go, or never adopted) leaves the slot alone.
awaitable<void> EventLink::forget(std::shared_ptr<Connection> connection) {
  auto held = co_await writer_lock_.lock();
  if (writer_ != connection) co_return;
  writer_.reset();
  audience_->announce_link(false);
}

awaitable<Result<void>> EventLink::send(const nlohmann::json& value) {
  const auto started = std::chrono::steady_clock::now();
  // Held through the write: a WebSocket stream allows one write at a time, and the slot cannot be
  // emptied under it. The logged times include the wait for this lock.
  auto held = co_await writer_lock_.lock();
  if (!writer_) {
    const std::string ms = elapsed_ms(started);
    log_line("[" + ms + "] WebSocket 未连接，总耗时: " + ms + "ms");
    co_return fail("WebSocket 未连接");
  }
  std::string text;
  try {
    // Throws on a string that is not valid UTF-8; the send then fails before anything is written.
    text = value.dump();
  } catch (const nlohmann::json::exception& e) {
    co_return fail("序列化失败: " + std::string(e.what()));
  }
  // A failed write leaves the slot as it is; emptying it is up to the reader, once its read fails.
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
  // Comes on top of the line send() has already logged for the same failure.
  if (!sent) log_line("[" + elapsed_ms(started) + "] tts_done 消息发送失败: " + sent.error());
  co_return sent;
}

awaitable<bool> EventLink::is_connected() {
  auto held = co_await writer_lock_.lock();
  // Tells whether the slot is filled; a broken connection counts as connected until its reader
  // notices.
  co_return writer_ != nullptr;
}

}  // namespace velkora
