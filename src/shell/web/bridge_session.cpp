#include "shell/web/bridge_session.h"

#include <utility>

#include <boost/asio/post.hpp>
#include <boost/beast/websocket.hpp>

#include "shell/page_message.h"
#include "shell/web/bridge_call.h"
#include "shell/window_operation.h"
#include "util/log.h"

namespace velkora::web {
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::ordered_json;

namespace {

// Large enough for any note or settings record, small enough that a runaway page cannot
// exhaust memory.
constexpr std::size_t max_message_bytes = std::size_t{16} * 1024 * 1024;
// A page that stops reading is cut off before its unread answers and events take more memory
// than this; one reading normally never has more than a few waiting.
constexpr std::size_t max_unsent_bytes = std::size_t{64} * 1024 * 1024;
constexpr std::size_t max_unsent_messages = 10'000;

std::string_view message_text(const beast::flat_buffer& buffer) {
  return {static_cast<const char*>(buffer.data().data()), buffer.size()};
}

std::string error_answer(const ordered_json& id, const std::string& text) {
  ordered_json answer;
  answer["id"] = id;
  answer["error"] = text;
  return answer.dump();
}

std::string ok_answer(const ordered_json& id, ordered_json result) {
  ordered_json answer;
  answer["id"] = id;
  answer["ok"] = std::move(result);
  return answer.dump();
}

}  // namespace

BridgeSession::BridgeSession(ShellCore& core, beast::tcp_stream stream, std::string window_label)
    : core_(core), socket_(std::move(stream)), window_label_(std::move(window_label)) {}

void BridgeSession::start(const beast::http::request<beast::http::string_body>& request) {
  beast::get_lowest_layer(socket_).expires_never();
  socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  socket_.read_message_max(max_message_bytes);
  socket_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->open_ = true;
    self->core_.add_bridge(self);
    self->read_next();
    if (!self->outbox_.empty()) self->write_next();
  });
}

void BridgeSession::read_next() {
  socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      self->open_ = false;  // closed by the page, or a frame over the limit
      return;
    }
    if (!self->socket_.got_text()) {
      self->buffer_.consume(self->buffer_.size());
      self->read_next();
      return;
    }
    if (self->buffer_.size() <= max_message_decoded_inline) {
      self->run(decode_bridge_call(message_text(self->buffer_)));
      self->buffer_.consume(self->buffer_.size());
      self->read_next();
      return;
    }
    // Decoding megabytes takes milliseconds that other pages must not wait for. The next message
    // is read once this one is decoded, so the page's calls still run in the order sent.
    auto message = std::make_shared<beast::flat_buffer>(std::exchange(self->buffer_, {}));
    boost::asio::post(self->core_.decoder, [self, message]() mutable {
      BridgeCall call = decode_bridge_call(message_text(*message));
      message.reset();  // the text goes before the call runs
      boost::asio::post(self->core_.ui, [self, call = std::move(call)]() mutable {
        self->run(std::move(call));
        self->read_next();
      });
    });
  });
}

void BridgeSession::run(BridgeCall call) {
  if (!call.error.empty()) {
    send(error_answer(call.id, call.error));
    return;
  }
  const ordered_json id = std::move(call.id);
  if (is_window_operation(call.cmd)) {
    answer_window_operation(id, call.cmd);
    return;
  }
  std::weak_ptr<BridgeSession> weak = shared_from_this();
  auto& ui = core_.ui;
  core_.dispatcher(
      window_label_, call.cmd, std::move(call.args), [weak, id, &ui](Result<ordered_json> result) {
        std::string answer =
            result ? ok_answer(id, std::move(result).value()) : error_answer(id, result.error());
        boost::asio::post(ui, [weak, answer = std::move(answer)]() mutable {
          if (auto self = weak.lock()) self->send(std::move(answer));
        });
      });
}

// The page's own window: the browser cannot be dragged or minimised, so those only change the
// state the shell reports; close raises a close request like a real window's button.
void BridgeSession::answer_window_operation(const ordered_json& id, const std::string& command) {
  auto window = core_.windows.get(window_label_);
  if (!window) {
    send(error_answer(id, window.error()));
    return;
  }
  WebWindow& w = **window;
  auto operation = parse_window_operation(command);
  if (!operation) {
    send(error_answer(id, "window operation " + command + " not found"));
    return;
  }
  switch (*operation) {
    case WindowOperation::start_dragging:
      break;
    case WindowOperation::minimize:
      w.minimized = true;
      break;
    case WindowOperation::maximize:
    case WindowOperation::unmaximize:
      w.maximized = *operation == WindowOperation::maximize;
      break;
    case WindowOperation::is_maximized:
      send(ok_answer(id, w.maximized));
      return;
    case WindowOperation::close: {
      auto closed = core_.request_close(window_label_);
      send(closed ? ok_answer(id, nullptr) : error_answer(id, closed.error()));
      return;
    }
  }
  send(ok_answer(id, nullptr));
}

void BridgeSession::send(std::string text) {
  if (dropped_) return;
  unsent_bytes_ += text.size();
  outbox_.push_back(std::move(text));
  if (unsent_bytes_ > max_unsent_bytes || outbox_.size() > max_unsent_messages) {
    drop();
    return;
  }
  if (open_ && outbox_.size() == 1) write_next();
}

void BridgeSession::drop() {
  log_line("Bridge of window `" + window_label_ + "` disconnected: its page stopped reading (" +
           std::to_string(outbox_.size()) + " messages, " + std::to_string(unsent_bytes_) +
           " bytes unsent)");
  dropped_ = true;
  open_ = false;
  outbox_.clear();
  unsent_bytes_ = 0;
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).socket().close(ignored);  // a close handshake would wait on it
}

void BridgeSession::write_next() {
  socket_.text(true);
  socket_.async_write(boost::asio::buffer(outbox_.front()),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec || self->dropped_) {
                          self->open_ = false;
                          self->outbox_.clear();
                          self->unsent_bytes_ = 0;
                          return;
                        }
                        self->unsent_bytes_ -= self->outbox_.front().size();
                        self->outbox_.pop_front();
                        if (!self->outbox_.empty()) self->write_next();
                      });
}

}  // namespace velkora::web
