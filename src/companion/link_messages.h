#pragma once
// The one place where messages that arrive from the companion service on the event link are
// handled. Every message is a WSEvent for the pages, except the types the core acts on itself
// (answers over the link, keeps state for), each with its own case in dispatch_link_message,
// ahead of the pages' default: "tool_call".

#include <functional>
#include <string_view>

namespace velkora {

class EventAudience;
struct ToolCall;

// What inbound messages may reach.
struct LinkMessageTargets {
  EventAudience& pages;
  // Runs a tool call and answers it on the link; none: tool calls are dropped.
  const std::function<void(ToolCall)>& tool_calls;
};

// Handles one text frame. Frames that are no WSEvent (see parse_ws_event) are dropped silently.
void dispatch_link_message(std::string_view text, const LinkMessageTargets& to);

}  // namespace velkora
