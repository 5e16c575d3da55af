#pragma once
// HTTP requests to the companion service: a new connection for every request, straight to the
// loopback address (no proxy), 30 seconds for the whole exchange, body included.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "companion/companion_endpoint.h"
#include "util/result.h"

namespace velkora {

// "Bearer <token>": the Authorization value on every request and on the event link's upgrade.
std::string bearer(std::string_view token);

// An answer whose status line and headers have arrived; the body is read on demand.
class ServiceResponse {
 public:
  struct Exchange;
  explicit ServiceResponse(std::unique_ptr<Exchange> exchange);
  ServiceResponse(ServiceResponse&&) noexcept;
  ~ServiceResponse();

  bool success() const;  // status 200 to 299
  // The code and its reason phrase, e.g. "500 Internal Server Error".
  std::string status_line() const;
  // The body as text (ill-formed UTF-8 replaced); fails when it cannot be read in time. Once.
  boost::asio::awaitable<Result<std::string>> read_body();
  // The body as text, or "Unable to read error response" when it cannot be read.
  boost::asio::awaitable<std::string> read_error_body();

 private:
  std::unique_ptr<Exchange> exchange_;
};

// POSTs `json_body` (application/json) to http://127.0.0.1:<port><target> of the service serving
// at `to` with its token as "Authorization: Bearer <token>" (none while it is empty), on the
// caller's executor, and returns once the answer's head has arrived. Fails, naming the address and
// the step, when the request cannot be completed: no service of ours up, refused, timed out, or
// broken off.
boost::asio::awaitable<Result<ServiceResponse>> post_json(CompanionEndpoint& to, std::string target,
                                                          std::string json_body);

// post_json() as the page's commands report it: the body of a 2xx answer, or the page's error
// text: "Failed to send request: <reason>" (logged as "Request failed: <reason>"), "Server
// returned error: <status> - <body>" (the body logged as "Error response body: <body>"), or
// "Failed to parse response: <reason>" when the body cannot be read.
boost::asio::awaitable<Result<std::string>> post_json_for_page(CompanionEndpoint& to,
                                                               std::string target,
                                                               std::string json_body);

// post_json_for_page() with another method: "GET", "PUT" or "DELETE" (`json_body` empty: no body).
boost::asio::awaitable<Result<std::string>> request_json_for_page(CompanionEndpoint& to,
                                                                  std::string_view method,
                                                                  std::string target,
                                                                  std::string json_body);

}  // namespace velkora
