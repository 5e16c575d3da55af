#include "companion/readiness.h"

#include <chrono>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "companion/companion_process.h"
#include "companion/settings_push.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

tcp::endpoint service_endpoint(std::uint16_t port) {
  return {net::ip::make_address_v4("127.0.0.1"), port};
}

// Whether the watch goes on: false once the child has exited (and that has been logged).
bool still_starting(CompanionProcess& manager, std::uint16_t port) {
  auto code = manager.exit_status();
  if (!code) return true;
  if (*code == port_taken_exit_code)
    log_line("❌ Python 服务启动失败：端口 " + std::to_string(port) + " 被占用");
  else
    log_line("❌ Python 服务启动失败：进程退出，退出码 " + std::to_string(*code));
  return false;
}

void sync_settings(const Database& database, CompanionPort& port_cell) {
  net::io_context runtime(1);
  net::co_spawn(runtime, sync_all_settings(database, port_cell),
                [](std::exception_ptr error, Result<void> synced) {
                  if (error) synced = fail("the settings sync stopped unexpectedly");
                  if (synced)
                    log_line("[Python Server] 配置同步成功");
                  else
                    log_line("[Python Server] 配置同步失败: " + synced.error());
                });
  runtime.run();
}

}  // namespace

bool service_accepts_connections(std::uint16_t port) {
  net::io_context context(1);
  tcp::socket socket(context);
  boost::system::error_code ec;
  socket.connect(service_endpoint(port), ec);
  return !ec;  // the socket closes as it goes
}

net::awaitable<bool> service_accepts_connections_async(std::uint16_t port) {
  tcp::socket socket(co_await net::this_coro::executor);
  boost::system::error_code ec;
  co_await socket.async_connect(service_endpoint(port),
                                net::redirect_error(net::use_awaitable, ec));
  co_return !ec;
}

void watch_until_ready(std::shared_ptr<CompanionProcess> manager,
                       std::shared_ptr<Database> database, std::shared_ptr<CompanionPort> port_cell,
                       std::uint16_t port) {
  for (int attempt = 0;; ++attempt) {
    if (!still_starting(*manager, port)) return;
    if (service_accepts_connections(port)) break;
    if (attempt + 1 == readiness_attempts) {
      log_line("❌ Python 服务启动超时：端口 " + std::to_string(port));
      return;  // the child is left running
    }
    std::this_thread::sleep_for(readiness_interval);
  }
  log_line("[Python Server] 服务就绪，端口 " + std::to_string(port));
  sync_settings(*database, *port_cell);
}

}  // namespace velkora
