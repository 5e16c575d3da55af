/*
 * Decides whether a freshly started service can be used. wait_until_ready first races the child's
 * word on a pipe against the deadline; if the pipe ends without the word, it polls for the child's
 * exit until that same deadline, then tries the port once as a fallback. The result is ready,
 * exited with a code, or timed out.
 */
#include "companion/readiness.h"

#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace net = boost::asio;
using net::ip::tcp;
using namespace net::experimental::awaitable_operators;

// Cap on what is buffered while looking for the newline: "ready\n" needs 6 bytes, and 64 bytes
// without a newline end the read with an error instead of growing the buffer.
constexpr std::size_t longest_word = 64;
constexpr net::as_tuple_t<net::use_awaitable_t<>> no_throw{};

// Connects and closes at once: the request-free probe of the fallback.
net::awaitable<bool> accepts_connections(std::uint16_t port) {
  tcp::socket socket(co_await net::this_coro::executor);
  boost::system::error_code ec;
  co_await socket.async_connect({net::ip::make_address_v4(service_host), port},
                                net::redirect_error(net::use_awaitable, ec));
  co_return !ec;
}

// True once the child wrote the line "ready"; false when the pipe closed (or carried something
// else) first.
net::awaitable<bool> says_ready(net::posix::stream_descriptor& pipe) {
  std::string said;
  auto [ec, length] =
      co_await net::async_read_until(pipe, net::dynamic_buffer(said, longest_word), '\n', no_throw);
  // The read may take in bytes past the newline; substr cuts them off, so "ready\nmore" still
  // counts.
  co_return !ec && said.substr(0, length) == "ready\n";
}

}  // namespace

net::awaitable<Readiness> wait_until_ready(CompanionProcess& process, std::uint16_t port,
                                           platform::UniqueFd ready_signal) {
  const auto executor = co_await net::this_coro::executor;
  const auto deadline = std::chrono::steady_clock::now() + readiness_deadline;
  // The stream descriptor takes over the fd and closes it when this coroutine ends.
  net::posix::stream_descriptor pipe(executor, ready_signal.release());
  net::steady_timer timer(executor, deadline);
  auto first = co_await (says_ready(pipe) || timer.async_wait(no_throw));
  // Index 0 means the pipe finished first, which includes finishing with false; that case goes on
  // to the polling.
  if (first.index() == 0 && std::get<0>(first)) co_return Readiness{};

  // Closed without the word (the child ended, or it does not know the variable), or time is up.
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto code = process.exit_status()) co_return Readiness{Readiness::Outcome::exited, *code};
    timer.expires_after(readiness_interval);
    co_await timer.async_wait(net::use_awaitable);
  }
  // Catches an exit during the last pause, which would otherwise be reported as a timeout.
  if (auto code = process.exit_status()) co_return Readiness{Readiness::Outcome::exited, *code};
  // An open port alone proves little, as another program could hold it, so the child must still be
  // running too.
  if (!process.is_running() || !co_await accepts_connections(port))
    co_return Readiness{Readiness::Outcome::timed_out};
  log_line("⚠️ Python 服务未通过 " + std::string(ready_descriptor_variable) +
           " 报告就绪；端口 " + std::to_string(port) + " 已可连接，按就绪处理");
  co_return Readiness{};
}

}  // namespace velkora
