/*
 * Parses a frame as an event, then either treats it as a tool call or sends it to the pages, not
 * both.
 */
#include "companion/link_messages.h"

#include "assistant_tools/tool_calls.h"
#include "companion/event_audience.h"
#include "companion/link_event.h"
#include "util/log.h"

namespace velkora {

void dispatch_link_message(std::string_view text, const LinkMessageTargets& to) {
  auto event = parse_ws_event(text);
  if (!event) return;
  if (event->type == "tool_call") {
    // Parsed again from the raw text, since WSEvent keeps just its five fields.
    auto call = parse_tool_call(text);
    if (!call)
      log_line("Tool call dropped: " + call.error());
    else if (to.tool_calls)
      to.tool_calls(std::move(call).value());
    return;
  }
  to.pages.send(*event);
}

}  // namespace velkora
