#include "companion/readiness.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"

namespace velkora {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

net::awaitable<bool> accepts_connections(std::uint16_t port) {
  tcp::socket socket(co_await net::this_coro::executor);
  boost::system::error_code ec;
  co_await socket.async_connect({net::ip::make_address_v4(service_host), port},
                                net::redirect_error(net::use_awaitable, ec));
  co_return !ec;
}

}  // namespace

net::awaitable<Readiness> wait_until_ready(CompanionProcess& process, std::uint16_t port) {
  net::steady_timer pause(co_await net::this_coro::executor);
  for (int attempt = 0; attempt < readiness_attempts; ++attempt) {
    if (auto code = process.exit_status()) co_return Readiness{Readiness::Outcome::exited, *code};
    if (co_await accepts_connections(port)) co_return Readiness{};
    pause.expires_after(readiness_interval);
    co_await pause.async_wait(net::use_awaitable);
  }
  co_return Readiness{Readiness::Outcome::timed_out};
}

}  // namespace velkora
