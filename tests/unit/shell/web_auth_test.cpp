/*
 * Checks how a request to the local web server is judged by its host, origin and token, and how
 * the cookie that carries the token is written. Each table row is a set of request facts judged
 * against port 4000 and one known token.
 */
#include "shell/web/web_auth.h"

#include <gtest/gtest.h>

namespace velkora::web {
namespace {

TEST(WebAuth, JudgesHostOriginAndToken) {
  const std::string token(64, 'a');
  const std::string wrong(64, 'b');
  // The cookie's name contains the port, so servers on different ports of one host keep separate
  // cookies.
  const std::string cookie = token_cookie_name(4000) + "=" + token;
  // The right token under the wrong port's name, which must not count.
  const std::string other_port_cookie = token_cookie_name(4001) + "=" + token;
  const std::string several_cookies = "a=b; " + cookie;  // RequestFacts only views its texts
  struct Case {
    const char* name;
    RequestFacts facts;
    Verdict verdict;
  };
  // The facts are host, origin, query token and cookie header. Each refused row is wrong in one
  // respect only, so its verdict points to a single check. An absent origin is accepted, but the
  // literal text "null" is a foreign one.
  const Case cases[] = {
      {"query token", {"127.0.0.1:4000", std::nullopt, token, ""}, Verdict::allowed},
      {"localhost host", {"localhost:4000", std::nullopt, token, ""}, Verdict::allowed},
      {"cookie only",
       {"127.0.0.1:4000", std::nullopt, std::nullopt, several_cookies},
       Verdict::allowed},
      {"own origin", {"127.0.0.1:4000", "http://localhost:4000", token, ""}, Verdict::allowed},
      {"no token", {"127.0.0.1:4000", std::nullopt, std::nullopt, ""}, Verdict::no_token},
      {"wrong token", {"127.0.0.1:4000", std::nullopt, wrong, ""}, Verdict::no_token},
      {"prefix of token",
       {"127.0.0.1:4000", std::nullopt, token.substr(0, 63), ""},
       Verdict::no_token},
      {"other port's cookie",
       {"127.0.0.1:4000", std::nullopt, std::nullopt, other_port_cookie},
       Verdict::no_token},
      {"rebinding host", {"evil.example:4000", std::nullopt, token, ""}, Verdict::foreign_host},
      {"host without port", {"127.0.0.1", std::nullopt, token, ""}, Verdict::foreign_host},
      {"other port host", {"127.0.0.1:4001", std::nullopt, token, ""}, Verdict::foreign_host},
      {"foreign origin",
       {"127.0.0.1:4000", "http://evil.example", token, ""},
       Verdict::foreign_origin},
      {"null origin", {"127.0.0.1:4000", "null", token, ""}, Verdict::foreign_origin},
      {"https origin",
       {"127.0.0.1:4000", "https://127.0.0.1:4000", token, ""},
       Verdict::foreign_origin},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_request(c.facts, 4000, token), c.verdict) << c.name;
}

TEST(WebAuth, CookieIsHttpOnlyAndStrict) {
  const std::string header = token_cookie_header(4000, "abc");
  // The semicolon in the prefix shows that the value ends right after the token.
  EXPECT_EQ(header.rfind("velkora_token_4000=abc;", 0), 0u) << header;
  EXPECT_NE(header.find("HttpOnly"), std::string::npos) << header;
  EXPECT_NE(header.find("SameSite=Strict"), std::string::npos) << header;
}

}  // namespace
}  // namespace velkora::web
