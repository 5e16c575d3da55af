#pragma once
// Waiting for a freshly started companion service: the one wait that start-up and
// start_python_backend share. A coroutine; no thread sleeps.

#include <chrono>
#include <cstdint>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "platform/unique_fd.h"

namespace velkora {

class CompanionProcess;

// The variable naming the descriptor on which the service writes "ready\n" once it listens.
inline constexpr std::string_view ready_descriptor_variable = "VELKORA_READY_FD";
// How long a started service has to say it is ready. A service that never says so but still runs
// with its port accepting connections is taken as ready then.
inline constexpr std::chrono::seconds readiness_deadline{10};
// How often a service that closed its readiness pipe without the word is checked for its exit.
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

// Reads the held child's readiness pipe (`ready_signal`, its read end) until the line "ready"
// arrives, the child exits, or the deadline passes; at the deadline a child still running whose
// port accepts a connection is ready (with a warning logged). Leaves the child as it is.
boost::asio::awaitable<Readiness> wait_until_ready(CompanionProcess& process, std::uint16_t port,
                                                   platform::UniqueFd ready_signal);

}  // namespace velkora
