#pragma once
// Waiting for a freshly started companion service: the one wait that start-up and
// start_python_backend share. A coroutine; no thread sleeps.

#include <chrono>
#include <cstdint>

#include <boost/asio/awaitable.hpp>

namespace velkora {

class CompanionProcess;

// A started service gets 50 tries, 100 ms apart, to accept a connection.
inline constexpr int readiness_attempts = 50;
inline constexpr std::chrono::milliseconds readiness_interval{100};
// The service's exit code when its port is taken.
inline constexpr int port_taken_exit_code = 3;

struct Readiness {
  enum class Outcome { ready, exited, timed_out };
  Outcome outcome = Outcome::ready;
  int exit_code = 0;  // when it exited

  bool port_taken() const {
    return outcome == Outcome::exited && exit_code == port_taken_exit_code;
  }
};

// Polls every 100 ms, at most 50 times, until the held child exits or a TCP connection to
// 127.0.0.1:<port> is accepted (and closed at once). Leaves the child as it is.
boost::asio::awaitable<Readiness> wait_until_ready(CompanionProcess& process, std::uint16_t port);

}  // namespace velkora
