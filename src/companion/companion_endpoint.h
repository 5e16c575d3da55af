#pragma once
// The companion service's port: one cell that every address of the service is built from.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velkora {

inline constexpr std::uint16_t default_companion_port = 8888;
inline constexpr std::string_view service_host = "127.0.0.1";

// "AI_PORT" as a port: decimal digits from 0 to 65535 with an optional leading "+", nothing else.
std::optional<std::uint16_t> parse_port_variable(std::string_view text);

// Thread-safe. Unset until first read, which fills it from "AI_PORT" or 8888; afterwards it
// changes only through set() (a successful start of the service).
class CompanionPort {
 public:
  std::uint16_t get();
  void set(std::uint16_t port);

 private:
  std::mutex mutex_;  // guards port_
  std::optional<std::uint16_t> port_;
};

// "http://127.0.0.1:<port>"
std::string service_base_url(std::uint16_t port);

}  // namespace velkora
