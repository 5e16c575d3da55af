#pragma once
// Keeping the companion service up: a ready service that ends on its own (not stopped, not
// replaced) is cut off at once (no request, no link to its port) and started again on the same
// port, spaced by the RestartPolicy; once the restarts are used up it stays stopped and every
// page is told.

#include <cstdint>

#include "platform/unique_fd.h"

namespace velkora {

struct AppState;

// Watches the service started in `era` through its exit notice, in the background. Nothing when
// the notice is invalid (the end cannot be watched).
void watch_companion(AppState& app, std::uint16_t port, platform::UniqueFd exit_notice,
                     std::uint64_t era);

}  // namespace velkora
