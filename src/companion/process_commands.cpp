#include "companion/process_commands.h"

#include <chrono>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "app_state.h"
#include "companion/companion_port.h"
#include "companion/companion_process.h"
#include "companion/readiness.h"
#include "util/blocking_task.h"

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

awaitable<void> pause(std::chrono::milliseconds interval) {
  net::steady_timer timer(co_await net::this_coro::executor, interval);
  co_await timer.async_wait(net::use_awaitable);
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
  for (int attempt = 0; attempt < port_check_attempts; ++attempt) {
    if (port_can_be_bound(executor, port)) co_return true;
    co_await pause(port_check_interval);
  }
  co_return false;
}

// Not a coroutine: the function is built here, outside any co_await expression.
awaitable<Result<void>> kill_in_background(const std::shared_ptr<CompanionProcess>& manager) {
  return run_blocking([manager] { manager->kill(); });
}

// Polls the freshly started child until it accepts connections (the port), exits or runs out of
// time (both: its tree is killed and the reason returned).
awaitable<CommandResult> wait_until_accepting(std::shared_ptr<CompanionProcess> manager,
                                              std::uint16_t port) {
  for (int attempt = 0; attempt < readiness_attempts; ++attempt) {
    if (auto code = manager->exit_status()) {
      (void)co_await kill_in_background(manager);  // the failure text is returned anyway
      if (*code == port_taken_exit_code) co_return fail(port_taken(port));
      co_return fail("Python 服务启动失败：进程退出，退出码 " + std::to_string(*code));
    }
    if (co_await service_accepts_connections_async(port)) co_return ordered_json(port);
    co_await pause(readiness_interval);
  }
  (void)co_await kill_in_background(manager);
  co_return fail("Python 服务启动超时（端口 " + std::to_string(port) +
                 "），请查看 python.log 日志");
}

}  // namespace

CommandTask start_python_backend_command(CommandContext ctx) {
  auto port = ctx.args.uint16("port");
  if (!port) co_return port.take_error();
  auto manager = ctx.app.companion_process;
  auto one_start_at_a_time = co_await manager->starting.lock();

  if (manager->is_running()) {
    auto killed = co_await kill_in_background(manager);
    if (!killed) co_return killed.take_error();
  }
  if (!co_await port_is_free(*port)) co_return fail(port_taken(*port));
  manager->start(ctx.app, *port);
  co_return co_await wait_until_accepting(manager, *port);
}

CommandTask stop_python_backend_command(CommandContext ctx) {
  auto manager = ctx.app.companion_process;
  auto killed = co_await kill_in_background(manager);
  if (!killed) co_return killed.take_error();
  co_return ordered_json(nullptr);
}

CommandResult get_backend_status_command(const CommandContext& ctx) {
  ordered_json status;
  status["running"] = ctx.app.companion_process->is_running();
  status["port"] = ctx.app.companion_port->get();
  return status;
}

}  // namespace velkora
