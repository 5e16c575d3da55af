/*
 * Performs HTTP exchanges with the companion service, one connection per request. send_json takes
 * the serving address, waits for a permit, then connects, sends and reads only the header on the
 * connection's strand. The resulting ServiceResponse owns the open connection, so a caller can
 * look at the status before it reads the body. The functions for pages add the logging and the
 * error wording on top of this.
 */
#include "companion/companion_http.h"

#include <chrono>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "companion/companion_endpoint.h"
#include "util/async_lock.h"
#include "util/log.h"
#include "util/run_on.h"

namespace velkora {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using net::awaitable;
using net::use_awaitable;

constexpr std::chrono::seconds request_time_limit{30};
// Requests in flight to the service at once; the rest wait their turn within their 30 s.
constexpr int most_requests_at_once = 4;

AsyncLock& request_permits() {
  // Built on first use and shared by all requests, so the limit holds for the whole process.
  static AsyncLock permits(most_requests_at_once);
  return permits;
}

// Text for the page, which only carries UTF-8: ill-formed bytes become U+FFFD.
std::string as_text(const std::string& bytes) {
  // Dumping with the replace handler swaps the bad bytes, and parsing the quoted text removes the
  // escapes again. The bytes "ab" followed by 0xFF come back as "ab" and one U+FFFD.
  const auto quoted =
      nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

std::string bearer(std::string_view token) { return "Bearer " + std::string(token); }

// The connection, kept open while the body waits to be read. Every operation on it runs on its
// strand, the timeout's handler included.
struct ServiceResponse::Exchange {
  explicit Exchange(const net::any_io_executor& executor) : stream(net::make_strand(executor)) {}

  beast::tcp_stream stream;
  // Reading the header may already pull in part of the body. Those bytes wait here, so the body
  // must be read with this same buffer and parser.
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  std::optional<AsyncLock::Guard> permit;  // held until the answer is read or dropped
};

namespace {

// Owns the exchange while it runs and hands it back on success. On failure the exchange is
// destroyed with the coroutine, which closes the connection and frees the permit.
awaitable<Result<std::unique_ptr<ServiceResponse::Exchange>>> exchange_head(
    std::unique_ptr<ServiceResponse::Exchange> exchange, http::verb method, CompanionAddress to,
    std::string target, std::string json_body, std::chrono::steady_clock::time_point deadline) {
  const std::string url = service_base_url(to.port) + target;
  auto failed = [&url, method](const char* step, const beast::error_code& ec) {
    return fail(std::string(http::to_string(method)) + " " + url + ": " + step + ": " +
                ec.message());
  };
  beast::error_code ec;
  // The expiry is never reset, so it also covers the body that is read later.
  exchange->stream.expires_at(deadline);  // one deadline for the whole exchange, the turn included

  const net::ip::tcp::endpoint endpoint(net::ip::make_address_v4(service_host), to.port);
  // redirect_error stores a failure in `ec` instead of throwing, so each step has to check it
  // before the next one starts.
  co_await exchange->stream.async_connect(endpoint, net::redirect_error(use_awaitable, ec));
  if (ec) co_return failed("connect", ec);

  http::request<http::string_body> request{method, target, 11};
  // The service refuses any other Host, and any request that carries an Origin.
  request.set(http::field::host, std::string(service_host) + ":" + std::to_string(to.port));
  if (!to.token.empty()) request.set(http::field::authorization, bearer(to.token));
  if (!json_body.empty()) request.set(http::field::content_type, "application/json");
  request.body() = std::move(json_body);
  // Sets Content-Length from the body, so it must come after the body is assigned.
  request.prepare_payload();
  co_await http::async_write(exchange->stream, request, net::redirect_error(use_awaitable, ec));
  if (ec) co_return failed("send", ec);

  co_await http::async_read_header(exchange->stream, exchange->buffer, exchange->parser,
                                   net::redirect_error(use_awaitable, ec));
  if (ec) co_return failed("read the answer", ec);
  co_return std::move(exchange);
}

awaitable<Result<std::string>> exchange_body(ServiceResponse::Exchange& exchange) {
  beast::error_code ec;
  co_await http::async_read(exchange.stream, exchange.buffer, exchange.parser,
                            net::redirect_error(use_awaitable, ec));
  if (ec) co_return fail("read the body: " + ec.message());
  co_return as_text(exchange.parser.get().body());
}

}  // namespace

ServiceResponse::ServiceResponse(std::unique_ptr<Exchange> exchange)
    : exchange_(std::move(exchange)) {}
// Defaulted here rather than in the class because destroying the unique_ptr needs the complete
// Exchange type.
ServiceResponse::ServiceResponse(ServiceResponse&&) noexcept = default;
ServiceResponse::~ServiceResponse() = default;

bool ServiceResponse::success() const {
  // A moved-from response has no exchange, so the status and body may only be asked of the object
  // that now holds it.
  const unsigned code = exchange_->parser.get().result_int();
  return code >= 200 && code <= 299;
}

std::string ServiceResponse::status_line() const {
  const unsigned code = exchange_->parser.get().result_int();
  const auto status = http::int_to_status(code);
  // A code that Beast does not know is shown as the bare number; 404 becomes "404 Not Found".
  if (status == http::status::unknown) return std::to_string(code);
  return std::to_string(code) + " " + std::string(http::obsolete_reason(status));
}

awaitable<Result<std::string>> ServiceResponse::read_body() {
  // The caller usually runs on another executor, so the read is moved to the strand that guards
  // the stream. It needs this object alive until it completes.
  co_return co_await run_on(exchange_->stream.get_executor(), exchange_body(*exchange_));
}

awaitable<std::string> ServiceResponse::read_error_body() {
  auto body = co_await read_body();
  // The caller is already reporting a bad status, so a failed read gives a fixed text rather than
  // a second error.
  co_return body ? *body : "Unable to read error response";
}

namespace {

awaitable<Result<ServiceResponse>> send_json(http::verb method, CompanionEndpoint& endpoint,
                                             std::string target, std::string json_body) {
  // This is a copy, so a restart of the service during the wait does not change where the request
  // goes or which token it carries.
  auto to = endpoint.serving();
  if (!to)
    co_return fail(std::string(http::to_string(method)) + " " + service_base_url(endpoint.port()) +
                   target + ": " + to.error());
  // Taken before the wait for a permit, so waiting uses up the same budget: 12 s in the queue
  // leaves 18 s for the exchange.
  const auto deadline = std::chrono::steady_clock::now() + request_time_limit;
  auto exchange = std::make_unique<ServiceResponse::Exchange>(co_await net::this_coro::executor);
  // The permit lives in the exchange, so a caller that holds on to a ServiceResponse also holds
  // one of the four turns.
  exchange->permit.emplace(co_await request_permits().lock());
  // Tested once the turn arrives, so that a request which is already too late opens no connection.
  if (std::chrono::steady_clock::now() >= deadline)
    co_return fail(std::string(http::to_string(method)) + " " + service_base_url(to->port) +
                   target + ": waited 30 s for a turn: timed out");
  // Fetched in its own statement because the next one moves `exchange` away, and the order in
  // which arguments are evaluated is not fixed.
  auto strand = exchange->stream.get_executor();
  auto head =
      co_await run_on(strand, exchange_head(std::move(exchange), method, std::move(*to),
                                            std::move(target), std::move(json_body), deadline));
  if (!head) co_return head.take_error();
  co_return ServiceResponse(std::move(head).value());
}

}  // namespace

awaitable<Result<ServiceResponse>> post_json(CompanionEndpoint& to, std::string target,
                                             std::string json_body) {
  co_return co_await send_json(http::verb::post, to, std::move(target), std::move(json_body));
}

awaitable<Result<std::string>> post_json_for_page(CompanionEndpoint& to, std::string target,
                                                  std::string json_body) {
  co_return co_await request_json_for_page(to, "POST", std::move(target), std::move(json_body));
}

awaitable<Result<std::string>> request_json_for_page(CompanionEndpoint& to, std::string_view method,
                                                     std::string target, std::string json_body) {
  // The match is case-sensitive: "POST" is known, "post" is refused before anything is sent.
  const http::verb verb = http::string_to_verb(method);
  if (verb == http::verb::unknown) co_return fail("unknown HTTP method " + std::string(method));
  auto response = co_await send_json(verb, to, std::move(target), std::move(json_body));
  if (!response) {
    log_line("Request failed: " + response.error());
    co_return fail("Failed to send request: " + response.error());
  }
  // Anything outside 200 to 299 is an error for the page, redirects included, as none are
  // followed. The service's own body goes into the message to explain it.
  if (!response->success()) {
    const std::string body = co_await response->read_error_body();
    log_line("Error response body: " + body);
    co_return fail("Server returned error: " + response->status_line() + " - " + body);
  }
  auto body = co_await response->read_body();
  // The status was good but the body could not be read in full, so no partial text is returned.
  if (!body) co_return fail("Failed to parse response: " + body.error());
  co_return std::move(body).value();
}

}  // namespace velkora
