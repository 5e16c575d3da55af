#pragma once
// Where the companion service listens and the key it expects: one cell that every request and
// the event link read.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace velkora {

inline constexpr std::uint16_t default_service_port = 8888;
inline constexpr std::string_view service_host = "127.0.0.1";

// The service of one start: its port and the private token it was handed (empty before any
// start), sent as "Authorization: Bearer <token>".
struct CompanionAddress {
  std::uint16_t port = default_service_port;
  std::string token;
};

// "AI_PORT" as a port: decimal digits from 0 to 65535 with an optional leading "+", nothing else.
std::optional<std::uint16_t> parse_port_variable(std::string_view text);

// Thread-safe. Unset until first read, which fills the port from "AI_PORT" or 8888; afterwards it
// changes only through set() (each start of the service). Nothing is sent to the address unless
// the service started there said it was ready and has not ended since: serving() is the only way
// to it.
class CompanionEndpoint {
 public:
  std::uint16_t port();
  // The address of a start, not serving until serve().
  void set(CompanionAddress address);
  // The service at the address is up; and, with stop(), no longer.
  void serve();
  void stop();
  // The address while a service of ours is up there, otherwise the reason there is none.
  Result<CompanionAddress> serving();

 private:
  void fill_port();  // holding mutex_

  std::mutex mutex_;  // guards address_ and serving_
  std::optional<CompanionAddress> address_;
  bool serving_ = false;
};

// "http://127.0.0.1:<port>"
std::string service_base_url(std::uint16_t port);

}  // namespace velkora
