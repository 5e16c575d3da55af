#include "shell/web/bridge_session.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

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
    std::string text = beast::buffers_to_string(self->buffer_.data());
    self->buffer_.consume(self->buffer_.size());
    self->on_message(text);
    self->read_next();
  });
}

void BridgeSession::on_message(const std::string& text) {
  auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) {
    send(error_answer(nullptr,
                      "Malformed message: expected a JSON object with `id`, `cmd` and `args`"));
    return;
  }
  auto id_it = message.find("id");
  if (id_it == message.end() || !id_it->is_number_integer()) {
    send(error_answer(nullptr, "Malformed message: `id` must be an integer"));
    return;
  }
  const ordered_json id = *id_it;
  auto cmd_it = message.find("cmd");
  if (cmd_it == message.end() || !cmd_it->is_string()) {
    send(error_answer(id, "Malformed message: `cmd` must be a string"));
    return;
  }
  nlohmann::json args = nlohmann::json::object();
  if (auto args_it = message.find("args"); args_it != message.end()) {
    if (!args_it->is_object()) {
      send(error_answer(id, "Malformed message: `args` must be an object"));
      return;
    }
    args = std::move(*args_it);
  }
  const std::string cmd = cmd_it->get<std::string>();
  if (is_window_operation(cmd)) {
    answer_window_operation(id, cmd);
    return;
  }
  std::weak_ptr<BridgeSession> weak = shared_from_this();
  auto& ui = core_.ui;
  core_.dispatcher(
      window_label_, cmd, std::move(args), [weak, id, &ui](Result<ordered_json> result) {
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
  outbox_.push_back(std::move(text));
  if (open_ && outbox_.size() == 1) write_next();
}

void BridgeSession::write_next() {
  socket_.text(true);
  socket_.async_write(boost::asio::buffer(outbox_.front()),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) {
                          self->open_ = false;
                          self->outbox_.clear();
                          return;
                        }
                        self->outbox_.pop_front();
                        if (!self->outbox_.empty()) self->write_next();
                      });
}

}  // namespace velkora::web
