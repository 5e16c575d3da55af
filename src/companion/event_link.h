#pragma once
// The WebSocket link to the companion service, kept by the core. Once the service is ready the
// core opens it (keep_open) and reopens it after every drop while that service is wanted, waiting
// 0.5 s and doubling up to 5 s between failed tries. Each state change is logged once and
// announced to the pages ("ws-link"). Every frame that arrives goes to dispatch_link_message.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "companion/companion_endpoint.h"
#include "util/async_lock.h"
#include "util/result.h"

namespace velkora {

class EventAudience;
struct ToolCall;

// Application-wide; shared by reference counting with its tasks. The writer slot (the open
// connection, or none: "connected" means it is set) is guarded by an async lock held for a whole
// send. A generation number tells the keeping task of an earlier keep_open() to stop.
class EventLink : public std::enable_shared_from_this<EventLink> {
 public:
  // `tool_calls` runs each tool call the service relays (see link_messages.h).
  EventLink(boost::asio::any_io_executor executor, std::shared_ptr<EventAudience> audience,
            std::function<void(ToolCall)> tool_calls = {});
  ~EventLink();

  // From now on keeps a link to ws://127.0.0.1:<port>/ws open, with the address's token on the
  // upgrade: connects now and again after each drop, until let_go() or the next keep_open().
  // Returns at once; the keeping runs on the executor.
  void keep_open(CompanionAddress to);

  // Stops keeping the link and closes the open connection, if any. Returns at once.
  void let_go();

  // Succeeds at once when connected. Otherwise tries once now on `to`; a connection so opened
  // becomes the link. Fails with "连接失败: <reason>"; no time limit beyond the system's connect
  // and a 30 s handshake.
  boost::asio::awaitable<Result<void>> connect(CompanionAddress to);

  // Writes `value` as one text frame of compact JSON; sends never interleave. Fails with
  // "WebSocket 未连接", "序列化失败: <reason>" or "发送失败: <reason>".
  boost::asio::awaitable<Result<void>> send(const nlohmann::json& value);

  // send() of {"type":"tts_done"}, its failures logged as a tts_done failure.
  boost::asio::awaitable<Result<void>> send_tts_done();

  // Whether a connection is open (waits for a send in progress).
  boost::asio::awaitable<bool> is_connected();

  // Frames larger than this close the link instead of exhausting memory; long speech fits.
  static constexpr std::size_t max_frame_bytes = std::size_t{16} * 1024 * 1024;
  static constexpr std::chrono::milliseconds first_retry{500};
  static constexpr std::chrono::milliseconds last_retry{5000};

 private:
  struct Connection;

  boost::asio::awaitable<void> keep(std::uint64_t generation, CompanionAddress to);
  boost::asio::awaitable<Result<std::shared_ptr<Connection>>> open(const CompanionAddress& to);
  boost::asio::awaitable<void> adopt(std::shared_ptr<Connection> connection);
  boost::asio::awaitable<void> read_frames(std::shared_ptr<Connection> connection);
  boost::asio::awaitable<std::shared_ptr<Connection>> writer();
  boost::asio::awaitable<void> forget(std::shared_ptr<Connection> connection);
  bool is_current(std::uint64_t generation) const { return generation_ == generation; }

  boost::asio::any_io_executor executor_;
  std::shared_ptr<EventAudience> audience_;
  const std::function<void(ToolCall)> tool_calls_;
  std::atomic<std::uint64_t> generation_{0};
  AsyncLock writer_lock_;  // guards writer_; held for a whole send
  std::shared_ptr<Connection> writer_;
};

}  // namespace velkora
