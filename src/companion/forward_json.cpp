#include "companion/forward_json.h"

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_http.h"

namespace velkora {

CommandTask forward_json(AppState& app, std::string_view method, std::string target,
                         std::string body) {
  auto answer = co_await request_json_for_page(*app.companion_endpoint, method, std::move(target),
                                               std::move(body));
  if (!answer) co_return answer.take_error();
  auto parsed = nlohmann::ordered_json::parse(*answer, nullptr, false);
  if (parsed.is_discarded()) co_return fail("Failed to parse response: not JSON: " + *answer);
  co_return parsed;
}

}  // namespace velkora
