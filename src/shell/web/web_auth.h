#pragma once
// Who may talk to the web shell: requests from this machine's own pages that carry the run's
// token, in the query or in the cookie the shell set. Everything else is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkora::web {

// The cookie that carries the token. Its name includes the port: cookies are shared by every
// port of a host, and two runs must not overwrite each other's.
std::string token_cookie_name(std::uint16_t port);
std::string token_cookie_header(std::uint16_t port, std::string_view token);

struct RequestFacts {
  std::string_view host;                   // the Host header
  std::optional<std::string_view> origin;  // the Origin header, when sent
  std::optional<std::string> query_token;  // token=… in the query, percent-decoded
  std::string_view cookie_header;          // the Cookie header, possibly empty
};

enum class Verdict {
  allowed,
  foreign_host,    // DNS rebinding or a stray client
  foreign_origin,  // a page of another site
  no_token,        // missing or wrong token
};

// Judges one request to the shell listening on `port` with `token`.
Verdict judge_request(const RequestFacts& facts, std::uint16_t port, std::string_view token);

// Whether the token came in the query (the shell then sets the cookie).
bool token_in_query(const RequestFacts& facts, std::string_view token);

}  // namespace velkora::web
