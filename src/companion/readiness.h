#pragma once
// Waits for a freshly started companion service to accept connections, then pushes the stored
// settings to it. Runs on a thread of its own, one per start.

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>

namespace velkora {

// A started service gets 50 tries, 100 ms apart, to accept a connection.
inline constexpr int readiness_attempts = 50;
inline constexpr std::chrono::milliseconds readiness_interval{100};
// The service's exit code when its port is taken.
inline constexpr int port_taken_exit_code = 3;

class Database;
class CompanionProcess;
class CompanionPort;

// Polls every 100 ms, at most 50 times: stops with a log line when the child exits (code 3: the
// port is taken) or when nothing answers; once a connection is accepted, runs the settings sync
// on a single-threaded runtime of this thread and logs its outcome. Blocks its thread throughout.
void watch_until_ready(std::shared_ptr<CompanionProcess> manager,
                       std::shared_ptr<Database> database, std::shared_ptr<CompanionPort> port_cell,
                       std::uint16_t port);

// True when a TCP connection to 127.0.0.1:<port> is accepted (and closed at once). Blocking.
bool service_accepts_connections(std::uint16_t port);

// The same without blocking the caller's thread.
boost::asio::awaitable<bool> service_accepts_connections_async(std::uint16_t port);

}  // namespace velkora
