#include "companion/link_messages.h"

#include "companion/event_audience.h"
#include "companion/link_event.h"

namespace velkora {

void dispatch_link_message(std::string_view text, const LinkMessageTargets& to) {
  auto event = parse_ws_event(text);
  if (!event) return;
  // Types the core handles itself go here, each returning before the pages' default.
  to.pages.send(*event);
}

}  // namespace velkora
