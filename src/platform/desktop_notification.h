#pragma once
// A notification on the desktop, through the freedesktop notification service where there is one.

#include <string>

#include "util/result.h"

namespace velkora::platform {

// Shows `title` and `body` as a desktop notification. Blocks for up to a few seconds (a call on
// the session bus): call it off the async runtime. Fails when there is no session bus or no
// notification service on it.
Result<void> show_desktop_notification(const std::string& title, const std::string& body);

}  // namespace velkora::platform
