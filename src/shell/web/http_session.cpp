// HTTP side of the web shell: checks who is asking, then serves window pages and embedded
// assets, the window list, the tray endpoints, and hands WebSocket upgrades to the bridge.

#include <memory>
#include <optional>
#include <string>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/url/parse.hpp>

#include "shell/assets.h"
#include "shell/web/bridge_session.h"
#include "shell/web/page_index.h"
#include "shell/web/shell_core.h"
#include "shell/web/web_auth.h"

namespace velkora::web {
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// No route here reads a request body, so this limit just bounds what the parser will take in; a
// larger body fails the read and is answered by refuse_bad_request().
constexpr std::size_t max_request_body_bytes = std::size_t{64} * 1024;
// Applies once a request on the connection has been allowed; until then read_next() uses the
// shorter unproven_timeout.
constexpr auto idle_timeout = std::chrono::seconds(60);
// A page sends its first request at once; a connection that has not shown the token by then
// only holds a descriptor.
constexpr auto unproven_timeout = std::chrono::seconds(5);

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// What handle() needs from the request line, copied out as owned strings so that nothing points
// back into the parsed URL.
struct Target {
  std::vector<std::string> segments;  // percent-decoded path segments
  std::optional<std::string> token;   // token=… from the query
  std::string label;                  // label=… from the query (the bridge's window)
};

// Returns nullopt for anything that is not a path with an optional query, which handle() answers
// with 400. The path is split before it is decoded, so "/a%2Fb" is the one segment "a/b", not two.
std::optional<Target> parse_target(std::string_view target) {
  auto url = boost::urls::parse_origin_form(target);
  if (!url) return std::nullopt;
  Target parsed;
  for (auto segment : url->segments()) parsed.segments.emplace_back(segment);
  // "/main/" ends with an empty segment; it means the same as "/main".
  if (!parsed.segments.empty() && parsed.segments.back().empty()) parsed.segments.pop_back();
  // The first token parameter counts. A bare "?token" has no value and leaves the field unset, the
  // same as no token at all.
  auto token = url->params().find("token");
  if (token != url->params().end() && (*token).has_value)
    parsed.token = std::string((*token).value);
  // Without a value the label stays empty, and upgrade_to_bridge() then looks up the empty label
  // like any other.
  auto label = url->params().find("label");
  if (label != url->params().end() && (*label).has_value)
    parsed.label = std::string((*label).value);
  return parsed;
}

// Version and keep-alive are taken from the request, because write() later reads keep_alive() from
// the response to choose between another read and a shutdown. The body must be in place before
// prepare_payload(), which derives Content-Length from it.
Response text_response(const Request& request, http::status status, std::string body,
                       std::string_view content_type = "text/plain; charset=utf-8") {
  Response response{status, request.version()};
  response.set(http::field::content_type, content_type);
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

// A missing Accept-Encoding header reads as empty, so the answer is then false and
// asset_response() inflates the asset.
bool accepts_gzip(const Request& request) {
  auto accepted = request[http::field::accept_encoding];
  return accepted.find("gzip") != std::string_view::npos;
}

// Assets are held gzip-compressed. A client that takes gzip gets those bytes unchanged with the
// matching Content-Encoding; for others the asset is inflated on each request, and if that fails
// the half-built response is dropped for a 500 carrying the error text.
Response asset_response(const Request& request, const EmbeddedAsset& asset) {
  Response response{http::status::ok, request.version()};
  response.set(http::field::content_type, asset.mime_type);
  // The browser may keep a copy but has to ask the shell again before using it.
  response.set(http::field::cache_control, "no-cache");
  response.keep_alive(request.keep_alive());
  if (accepts_gzip(request)) {
    response.set(http::field::content_encoding, "gzip");
    response.body().assign(reinterpret_cast<const char*>(asset.gzip.data()), asset.gzip.size());
  } else {
    auto contents = inflate_asset(asset);
    if (!contents)
      return text_response(request, http::status::internal_server_error, contents.error());
    response.body() = std::move(contents).value();
  }
  response.prepare_payload();
  return response;
}

// Joins the segments from index `from` on: {"main", "assets", "app.js"} with 1 gives
// "assets/app.js". The result is empty when `from` is past the end.
std::string join_path(const std::vector<std::string>& segments, std::size_t from) {
  std::string path;
  for (std::size_t i = from; i < segments.size(); ++i) {
    if (i > from) path += '/';
    path += segments[i];
  }
  return path;
}

// One connection, handled as a loop: read_next() reads a request, handle() judges and answers it,
// and write() starts the next read if the connection is kept alive. The pending handler's shared
// pointer is what keeps the session alive, since the core holds a weak one; when a handler returns
// without starting another operation, the session is destroyed and its socket closes.
class HttpSession : public UnprovenConnection, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(ShellCore& core, boost::asio::ip::tcp::socket socket)
      : core_(core), stream_(std::move(socket)) {}

  void start() {
    // Admission may close the oldest unproven connection to make room, so it comes before this one
    // starts waiting for data.
    core_.admit(shared_from_this());
    read_next();
  }

  // Called by the core when it needs room. Closing the socket ends the pending read with
  // operation_aborted, which refuse_bad_request() ignores, and the session then goes away.
  void close() override {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

 private:
  void read_next() {
    // A Beast parser takes a single message, so each request gets a new one. buffer_ is kept,
    // because it may already hold the first bytes of the next request.
    parser_.emplace();
    parser_->body_limit(max_request_body_bytes);
    stream_.expires_after(proven_ ? idle_timeout : unproven_timeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) {
                         // end_of_stream means the client closed between two requests, so there is
                         // nobody to answer.
                         if (ec != http::error::end_of_stream) self->refuse_bad_request(ec);
                         return;
                       }
                       self->handle(self->parser_->release());
                     });
  }

  // A request the parser could not take (too large, malformed) gets an answer, then the
  // connection closes.
  void refuse_bad_request(beast::error_code ec) {
    // In both cases the stream is already closed, so an answer could not be sent.
    if (ec == beast::error::timeout || ec == boost::asio::error::operation_aborted) return;
    Request request;
    request.version(11);
    request.keep_alive(false);
    write(text_response(request, http::status::bad_request, "Bad request: " + ec.message()));
  }

  // The order matters: target, Host count and verdict come before the cookie, the upgrade and the
  // routes, so no window, tray handler or bridge is reached by a request that judge_request() has
  // not allowed.
  void handle(const Request& request) {
    set_cookie_ = false;  // decided anew for each request on a kept-alive connection
    auto target = parse_target(request.target());
    if (!target) {
      write(text_response(request, http::status::bad_request, "Bad request target"));
      return;
    }
    if (request.count(http::field::host) > 1) {  // which one would a proxy have checked?
      write(text_response(request, http::status::bad_request, "Bad request: two Host headers"));
      return;
    }
    // The host, origin and cookie are views into `request`, so `facts` must not outlive this call.
    // A missing Host header reads as empty and is judged a foreign host.
    RequestFacts facts{request[http::field::host], std::nullopt, target->token,
                       request[http::field::cookie]};
    if (auto origin = request.find(http::field::origin); origin != request.end())
      facts.origin = origin->value();
    switch (judge_request(facts, core_.port, core_.token)) {
      case Verdict::allowed:
        break;
      case Verdict::foreign_host:
        write(text_response(request, http::status::forbidden, "Forbidden: unknown host"));
        return;
      case Verdict::foreign_origin:
        write(text_response(request, http::status::forbidden, "Forbidden: foreign origin"));
        return;
      case Verdict::no_token:
        write(text_response(request, http::status::forbidden, "Forbidden: missing or wrong token"));
        return;
    }
    // Decided after the verdict, so the refusals above go out with the false set at the top. A
    // request that proved itself by cookie needs no new one.
    set_cookie_ = token_in_query(facts, core_.token);
    if (!proven_) {
      proven_ = true;
      // From here on the connection no longer counts against max_unproven and cannot be picked for
      // closing. Once is enough, as proven_ is not reset.
      core_.forget(this);
    }

    if (beast::websocket::is_upgrade(request)) {
      upgrade_to_bridge(request, *target);
      return;
    }
    Response response = route(request, target->segments);
    if (request.method() == http::verb::head) response.body().clear();  // keeps Content-Length
    write(std::move(response));
  }

  // Fixed names are tried before window labels, so a window labelled "tray" would not get its page
  // here. The empty path has to be handled first because the later tests read segments[0].
  Response route(const Request& request, const std::vector<std::string>& segments) {
    const auto method = request.method();
    const bool reading = method == http::verb::get || method == http::verb::head;
    if (segments.empty()) {
      if (!reading) return method_not_allowed(request);
      return text_response(request, http::status::ok, page_index_html(core_.windows),
                           "text/html; charset=utf-8");
    }
    if (segments.size() == 1 && segments[0] == "windows") {
      if (!reading) return method_not_allowed(request);
      return text_response(request, http::status::ok, core_.windows.describe().dump(),
                           "application/json");
    }
    if (segments[0] == "tray") return tray(request, segments);
    if (segments.size() == 1 && segments[0] == "bridge")
      return text_response(request, http::status::bad_request,
                           "The bridge needs a WebSocket upgrade");
    if (core_.windows.find(segments[0])) {
      if (!reading) return method_not_allowed(request);
      // "/main" gives "index.html" and "/main/assets/app.js" gives "assets/app.js". An asset that
      // is not found falls through to the 404 below.
      std::string path = segments.size() == 1 ? "index.html" : join_path(segments, 1);
      if (const EmbeddedAsset* asset = find_asset(path)) return asset_response(request, *asset);
    }
    return text_response(request, http::status::not_found, "Not found");
  }

  // These endpoints cause actions, so GET and HEAD are refused. The handlers run here on the UI
  // thread, before the answer is written.
  Response tray(const Request& request, const std::vector<std::string>& segments) {
    if (request.method() != http::verb::post) return method_not_allowed(request);
    // Unset until create_tray() has stored the handlers.
    if (!core_.tray)
      return text_response(request, http::status::service_unavailable, "The tray is not ready");
    if (segments.size() == 2 && segments[1] == "click") {
      core_.tray->on_left_click();
      return text_response(request, http::status::no_content, "");
    }
    if (segments.size() == 3 && segments[1] == "menu") {
      core_.tray->on_menu(segments[2]);
      return text_response(request, http::status::no_content, "");
    }
    return text_response(request, http::status::not_found, "Not found");
  }

  Response method_not_allowed(const Request& request) {
    return text_response(request, http::status::method_not_allowed, "Method not allowed");
  }

  void upgrade_to_bridge(const Request& request, const Target& target) {
    if (target.segments.size() != 1 || target.segments[0] != "bridge") {
      write(text_response(request, http::status::not_found, "Not found"));
      return;
    }
    if (!core_.windows.find(target.label)) {
      write(text_response(request, http::status::not_found,
                          "No window with label `" + target.label + "`"));
      return;
    }
    // The stream moves into the bridge, so this session must not use it again; with no further
    // read or write pending it ends when handle() returns. BridgeSession::start() clears the
    // deadline that read_next() set on the stream.
    auto bridge = std::make_shared<BridgeSession>(core_, std::move(stream_), target.label);
    bridge->start(request);
  }

  // The last step for each HTTP answer, errors included, so headers that all of them need belong
  // here.
  void write(Response response) {
    if (set_cookie_)
      response.set(http::field::set_cookie, token_cookie_header(core_.port, core_.token));
    response.set("X-Content-Type-Options", "nosniff");
    response.set("X-Frame-Options", "SAMEORIGIN");
    // async_write() refers to the message until it completes, so the handler shares ownership of
    // it and can still ask it about keep-alive.
    auto message = std::make_shared<Response>(std::move(response));
    http::async_write(
        stream_, *message, [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
          if (ec || !message->keep_alive()) {
            beast::error_code ignored;
            // Only the sending side is shut down, so the client sees the end after the full
            // answer; the socket itself closes when the session is destroyed.
            self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            return;
          }
          self->read_next();
        });
  }

  ShellCore& core_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool set_cookie_ = false;
  bool proven_ = false;  // a request on this connection has shown the token
};

}  // namespace

void serve_connection(ShellCore& core, boost::asio::ip::tcp::socket socket) {
  // Answers go out whole at once; waiting to coalesce them only stalls large ones.
  boost::system::error_code ignored;
  socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  // shared_from_this() needs an owner, so start() cannot be part of the constructor. This
  // temporary pointer may go at once, because the pending read holds another.
  std::make_shared<HttpSession>(core, std::move(socket))->start();
}

}  // namespace velkora::web
