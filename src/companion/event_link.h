#pragma once
// The WebSocket link to the companion service: ws_connect opens it, a reader task turns each text
// frame into a WSEvent, and a forwarder task emits each one to every page as "ws-event".

#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "util/async_lock.h"
#include "util/result.h"

namespace velkora {

class Shell;
struct WSEvent;

// Application-wide; shared by reference counting with its reader tasks. Two slots, each under
// its own async lock: the writer (the open connection, or none: "connected" means it is set) and
// the event sender (the queue that the newest forwarder drains).
class EventLink : public std::enable_shared_from_this<EventLink> {
 public:
  EventLink();
  ~EventLink();

  // Opens a new link to ws://127.0.0.1:<port>/ws on the caller's executor. A new event queue
  // replaces the old one first (whose forwarder then drains it and ends); on success the new
  // connection replaces the writer (the old one is dropped without a close frame, its reader
  // keeps running) and a reader and a forwarder that emits to `shell` start. Fails with
  // "连接失败: <reason>"; no time limit beyond the system's connect and a 30 s handshake.
  boost::asio::awaitable<Result<void>> connect(Shell& shell, std::uint16_t port);

  // Writes `value` as one text frame of compact JSON; sends never interleave. Fails with
  // "WebSocket 未连接", "序列化失败: <reason>" or "发送失败: <reason>".
  boost::asio::awaitable<Result<void>> send(const nlohmann::json& value);

  // send() of {"type":"tts_done"}, its failures logged as a tts_done failure.
  boost::asio::awaitable<Result<void>> send_tts_done();

  // Whether a connection is open (waits for a send in progress).
  boost::asio::awaitable<bool> is_connected();

  // Frames larger than this close the link instead of exhausting memory; long speech fits.
  static constexpr std::size_t max_frame_bytes = 16 * 1024 * 1024;

 private:
  struct Connection;
  struct EventQueue;

  static boost::asio::awaitable<void> forward_events(Shell& shell,
                                                     std::shared_ptr<EventQueue> queue);
  boost::asio::awaitable<void> read_frames(std::shared_ptr<Connection> connection);
  boost::asio::awaitable<void> push(WSEvent event);
  boost::asio::awaitable<void> forget(const std::shared_ptr<Connection>& connection);

  AsyncLock writer_lock_;  // guards writer_; held for a whole send
  std::shared_ptr<Connection> writer_;
  AsyncLock sender_lock_;  // guards events_; held for one push or one replacement
  std::shared_ptr<EventQueue> events_;
};

}  // namespace velkora
