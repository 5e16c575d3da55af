/*
 * Relays a page's request to the companion service and parses the answer into the command's
 * result; the two helpers check a page's objects and turn settings into body text.
 */
#include "companion/forward_json.h"

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_http.h"
#include "util/json_read.h"

namespace velkora {

CommandTask forward_json(AppState& app, std::string_view method, std::string target,
                         std::string body) {
  auto answer = co_await request_json_for_page(*app.companion_endpoint, method, std::move(target),
                                               std::move(body));
  if (!answer) co_return answer.take_error();
  // Parsing without exceptions: bad text, an empty answer included, gives a discarded value.
  // ordered_json keeps the service's key order.
  auto parsed = nlohmann::ordered_json::parse(*answer, nullptr, false);
  if (parsed.is_discarded()) co_return fail("Failed to parse response: not JSON: " + *answer);
  co_return parsed;
}

Result<nlohmann::json> object_argument(const nlohmann::json& value) {
  if (!value.is_object()) return fail("expected an object, found " + json_read::describe(value));
  return value;
}

Result<std::string> settings_body(const CommandArgs& args, bool optional) {
  if (optional && !args.any("settings")) return std::string();
  auto settings = args.get("settings", object_argument);
  if (!settings) return settings.take_error();
  // nlohmann::json holds its keys sorted, so {"b":1,"a":2} goes out as {"a":2,"b":1}.
  return settings->dump();
}

}  // namespace velkora
