/*
 * Checks a page's message step by step and returns at the first failure, so a call that comes back
 * has a string command and object args.
 */
#include "shell/gtk/page_call.h"

#include <utility>

#include "util/json_read.h"

namespace velkora::gtk {

Result<PageCall> decode_page_call(std::string_view text) {
  auto decoded = json_read::parse(text);
  const Error malformed =
      fail("Malformed message: expected an object with a string `cmd` and an object `args`");
  if (!decoded) return fail("Malformed message: " + decoded.error());
  nlohmann::json& parsed = *decoded;
  if (!parsed.is_object()) return malformed;
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return malformed;
  PageCall call{cmd->get<std::string>(), nlohmann::json::object()};
  // Absent args leave the empty object, so {"cmd": "x"} passes, while "args": null is present and
  // fails.
  if (auto args = parsed.find("args"); args != parsed.end()) {
    if (!args->is_object()) return malformed;
    call.args = std::move(*args);
  }
  return call;
}

}  // namespace velkora::gtk
