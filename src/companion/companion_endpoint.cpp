#include "companion/companion_port.h"

#include <charconv>
#include <cstdlib>

namespace velkora {

std::optional<std::uint16_t> parse_port_variable(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;  // no "-", no "++"
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

std::uint16_t CompanionPort::get() {
  std::lock_guard hold(mutex_);
  if (!port_) {
    const char* variable = std::getenv("AI_PORT");
    port_ = variable ? parse_port_variable(variable).value_or(default_companion_port)
                     : default_companion_port;
  }
  return *port_;
}

void CompanionPort::set(std::uint16_t port) {
  std::lock_guard hold(mutex_);
  port_ = port;
}

std::string service_base_url(std::uint16_t port) {
  return "http://" + std::string(service_host) + ":" + std::to_string(port);
}

}  // namespace velkora
