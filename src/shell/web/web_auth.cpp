/*
 * Decides whether a request may use the shell, from header and query values the caller has
 * collected. The host is checked first, then the origin if there is one, then the token from the
 * query or the cookie. Nothing is stored between calls.
 */
#include "shell/web/web_auth.h"

#include <sodium.h>

namespace velkora::web {
namespace {

// sodium_memcmp() takes one length for both sides, so sizes are compared first; its time does not
// depend on where the bytes differ.
bool same_secret(std::string_view given, std::string_view token) {
  return given.size() == token.size() &&
         sodium_memcmp(given.data(), token.data(), token.size()) == 0;
}

// Returns a view into `header`. In "a=1; b=2", the second pair loses its leading space and yields
// "2" for "b".
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name)
      return pair.substr(equals + 1);
  }
  return std::nullopt;
}

// The match is exact, port included: for port 8080, "localhost:8080" passes and "localhost" does
// not.
bool is_own_authority(std::string_view authority, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  return authority == "127.0.0.1" + suffix || authority == "localhost" + suffix;
}

}  // namespace

std::string token_cookie_name(std::uint16_t port) {
  return "velkora_token_" + std::to_string(port);
}

std::string token_cookie_header(std::uint16_t port, std::string_view token) {
  return token_cookie_name(port) + "=" + std::string(token) + "; Path=/; HttpOnly; SameSite=Strict";
}

bool token_in_query(const RequestFacts& facts, std::string_view token) {
  return facts.query_token && same_secret(*facts.query_token, token);
}

Verdict judge_request(const RequestFacts& facts, std::uint16_t port, std::string_view token) {
  if (!is_own_authority(facts.host, port)) return Verdict::foreign_host;
  // A request without an Origin header passes this step and is left to the token.
  if (facts.origin && *facts.origin != "http://127.0.0.1:" + std::to_string(port) &&
      *facts.origin != "http://localhost:" + std::to_string(port))
    return Verdict::foreign_origin;
  if (token_in_query(facts, token)) return Verdict::allowed;
  auto cookie = cookie_value(facts.cookie_header, token_cookie_name(port));
  if (cookie && same_secret(*cookie, token)) return Verdict::allowed;
  return Verdict::no_token;
}

}  // namespace velkora::web
