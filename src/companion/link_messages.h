#pragma once
// The one place where messages that arrive from the companion service on the event link are
// handled. Today every message is a WSEvent for the pages; a message type the core must act on
// itself (answer over the link, keep state for) gets its own case in dispatch_link_message, ahead
// of the pages' default.

#include <string_view>

namespace velkora {

class EventAudience;

// What inbound messages may reach.
struct LinkMessageTargets {
  EventAudience& pages;
};

// Handles one text frame. Frames that are no WSEvent (see parse_ws_event) are dropped silently.
void dispatch_link_message(std::string_view text, const LinkMessageTargets& to);

}  // namespace velkora
