#pragma once
// Carries a page's request to one of the companion service's JSON routes and answers with the
// service's JSON answer as it stands (the service checks the fields and says what to fix).

#include <string>
#include <string_view>

#include "command_table.h"

namespace velkora {

// Sends `method` `target` with `body` (none when empty) to the running service; the parsed
// answer, or the page's error text (see request_json_for_page, and "Failed to parse response: …"
// for an answer that is not JSON).
CommandTask forward_json(AppState& app, std::string_view method, std::string target,
                         std::string body = {});

// An object argument as it came, for forwarding (the service checks its members).
Result<nlohmann::json> object_argument(const nlohmann::json& value);

// The `settings` object a page passed, as the body to forward. `optional`: a page may leave it
// out, which gives an empty body; it must be an object when it is there.
Result<std::string> settings_body(const CommandArgs& args, bool optional = false);

}  // namespace velkora
