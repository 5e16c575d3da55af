#pragma once
// The one way the companion service starts and stops, at launch and from the settings page alike:
// spawn it with a fresh private token, wait until it accepts connections, push the stored
// settings, then have the event link kept open. Nothing here blocks a thread.

#include <cstdint>

#include <boost/asio/awaitable.hpp>

#include "companion/readiness.h"
#include "util/result.h"

namespace velkora {

struct AppState;

// Spawns the service on `port` with a fresh random token; on success records port and token as
// the service's address. False when it could not be spawned (logged).
bool spawn_companion(AppState& app, std::uint16_t port);

// Waits for the spawned service. Ready: logs it, pushes the stored settings (logging the outcome)
// and has the event link kept open to it. Otherwise kills what was spawned. Either way returns
// how the wait ended; the caller holds the process's `starting` lock.
boost::asio::awaitable<Readiness> bring_up_companion(AppState& app, std::uint16_t port);

// At launch: spawns the service now and brings it up in the background, logging a failure.
void start_companion_at_launch(AppState& app, std::uint16_t port);

// Lets go of the event link and ends the service's process tree; nothing when none runs.
boost::asio::awaitable<Result<void>> stop_companion(AppState& app);

}  // namespace velkora
