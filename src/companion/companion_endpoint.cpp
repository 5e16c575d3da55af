/*
 * Keeps the service's address and whether it may be used, under one mutex. A start calls set(),
 * then serve() once the service is up, and stop() when it ends; requests take a copy through
 * serving().
 */
#include "companion/companion_endpoint.h"

#include <charconv>
#include <cstdlib>

namespace velkora {

std::optional<std::uint16_t> parse_port_variable(std::string_view text) {
  // "+8080" gives 8080, while "++1" fails the digit test below.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;  // no "-", no "++"
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // "65536" is out of range, and "80a" stops before the end of the text; both are refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

void CompanionEndpoint::fill_port() {
  // An address that is already there wins, so the variable is not read after set().
  if (address_) return;
  const char* variable = std::getenv("AI_PORT");
  address_.emplace();
  if (variable) address_->port = parse_port_variable(variable).value_or(default_service_port);
}

std::uint16_t CompanionEndpoint::port() {
  std::lock_guard hold(mutex_);
  fill_port();
  return address_->port;
}

void CompanionEndpoint::set(CompanionAddress address) {
  std::lock_guard hold(mutex_);
  address_ = std::move(address);
  serving_ = false;
}

void CompanionEndpoint::serve() {
  std::lock_guard hold(mutex_);
  // Without an address this stays false, which is what lets serving() dereference it unchecked.
  serving_ = address_.has_value();
}

void CompanionEndpoint::stop() {
  std::lock_guard hold(mutex_);
  serving_ = false;
}

Result<CompanionAddress> CompanionEndpoint::serving() {
  std::lock_guard hold(mutex_);
  if (!serving_) return fail("the companion service is not running");
  return *address_;
}

std::string service_base_url(std::uint16_t port) {
  return "http://" + std::string(service_host) + ":" + std::to_string(port);
}

}  // namespace velkora
