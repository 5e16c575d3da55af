#include "companion/process_commands.h"

#include <chrono>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"
#include "companion/companion_start.h"

namespace velkora {
namespace {

namespace net = boost::asio;
using net::awaitable;
using nlohmann::ordered_json;

constexpr int port_check_attempts = 10;
constexpr std::chrono::milliseconds port_check_interval{200};

std::string port_taken(std::uint16_t port) {
  return "端口 " + std::to_string(port) + " 被占用，请更换端口";
}

// Whether a listener could be bound to 127.0.0.1:<port> (and closed at once).
bool port_can_be_bound(const net::any_io_executor& executor, std::uint16_t port) {
  net::ip::tcp::acceptor acceptor(executor);
  const net::ip::tcp::endpoint endpoint(net::ip::make_address_v4(service_host), port);
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);  // as the service binds
  if (!ec) acceptor.bind(endpoint, ec);
  return !ec;
}

// Up to 10 tries, 200 ms apart; each failed try is followed by its wait.
awaitable<bool> port_is_free(std::uint16_t port) {
  const auto executor = co_await net::this_coro::executor;
  net::steady_timer pause(executor);
  for (int attempt = 0; attempt < port_check_attempts; ++attempt) {
    if (port_can_be_bound(executor, port)) co_return true;
    pause.expires_after(port_check_interval);
    co_await pause.async_wait(net::use_awaitable);
  }
  co_return false;
}

CommandResult as_start_result(const Readiness& readiness, std::uint16_t port) {
  if (readiness.port_taken()) return fail(port_taken(port));
  switch (readiness.outcome) {
    case Readiness::Outcome::ready:
      return ordered_json(port);
    case Readiness::Outcome::exited:
      return fail("Python 服务启动失败：进程退出，退出码 " + std::to_string(readiness.exit_code));
    case Readiness::Outcome::timed_out:
      break;
  }
  return fail("Python 服务启动超时（端口 " + std::to_string(port) + "），请查看 python.log 日志");
}

}  // namespace

CommandTask start_python_backend_command(CommandContext ctx) {
  auto port = ctx.args.uint16("port");
  if (!port) co_return port.take_error();
  // Kept alive with its lock, which a start still waiting when the app ends releases last.
  const auto process = ctx.app.companion_process;
  auto one_start_at_a_time = co_await process->starting.lock();

  auto stopped = co_await stop_companion(ctx.app);
  if (!stopped) co_return stopped.take_error();
  process->restarts.reset();  // asked for: the earlier service's restarts no longer count
  if (!co_await port_is_free(*port)) co_return fail(port_taken(*port));
  auto started = spawn_companion(ctx.app, *port);
  // A child that could not be spawned is reported as not answering; python.log may say why.
  if (!started) co_return as_start_result(Readiness{Readiness::Outcome::timed_out}, *port);
  co_return as_start_result(co_await bring_up_companion(ctx.app, *port, std::move(*started)),
                            *port);
}

CommandTask stop_python_backend_command(CommandContext ctx) {
  auto stopped = co_await stop_companion(ctx.app);
  if (!stopped) co_return stopped.take_error();
  co_return ordered_json(nullptr);
}

CommandResult get_backend_status_command(const CommandContext& ctx) {
  ordered_json status;
  status["running"] = ctx.app.companion_process->is_running();
  status["port"] = ctx.app.companion_endpoint->port();
  return status;
}

}  // namespace velkora
