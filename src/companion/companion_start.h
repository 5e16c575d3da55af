#pragma once
// The one way the companion service starts and stops, at launch and from the settings page alike:
// spawn it with a fresh private token, wait until it accepts connections, push the stored
// settings, then have the event link kept open. Nothing here blocks a thread.

#include <cstdint>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "companion/companion_process.h"
#include "companion/readiness.h"
#include "util/result.h"

namespace velkora {

struct AppState;

// Spawns the service on `port` with a fresh random token; on success records port and token as
// the address of the start (not yet serving). None when it could not be spawned (logged).
std::optional<StartedCompanion> spawn_companion(AppState& app, std::uint16_t port);

// Waits for the spawned service. Ready: logs it, opens its address to requests, pushes the stored
// settings (logging the outcome), has the event link kept open to it and has it watched (see
// watch_companion). Otherwise kills what was spawned, and nothing is sent to the port. Either way
// returns how the wait ended; the caller holds the process's `starting` lock.
boost::asio::awaitable<Readiness> bring_up_companion(AppState& app, std::uint16_t port,
                                                     StartedCompanion started);

// The log line of a start that did not become ready.
void log_launch_failure(const Readiness& readiness, std::uint16_t port);

// At launch: spawns the service now and brings it up in the background, logging a failure.
void start_companion_at_launch(AppState& app, std::uint16_t port);

// Closes the address to requests, lets go of the event link and ends the service's process tree;
// nothing more when none runs.
boost::asio::awaitable<Result<void>> stop_companion(AppState& app);

}  // namespace velkora
