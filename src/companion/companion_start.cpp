#include "companion/companion_start.h"

#include <memory>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"
#include "companion/event_link.h"
#include "companion/settings_push.h"
#include "util/blocking_task.h"
#include "util/log.h"
#include "util/random_token.h"

namespace velkora {
namespace {

namespace net = boost::asio;
using net::awaitable;

// Not a coroutine: the function is built here, outside any co_await expression.
awaitable<Result<void>> kill_in_background(const std::shared_ptr<CompanionProcess>& process) {
  return run_blocking([process] { process->kill(); });
}

void log_launch_failure(const Readiness& readiness, std::uint16_t port) {
  if (readiness.port_taken())
    log_line("❌ Python 服务启动失败：端口 " + std::to_string(port) + " 被占用");
  else if (readiness.outcome == Readiness::Outcome::exited)
    log_line("❌ Python 服务启动失败：进程退出，退出码 " + std::to_string(readiness.exit_code));
  else
    log_line("❌ Python 服务启动超时：端口 " + std::to_string(port));
}

}  // namespace

bool spawn_companion(AppState& app, std::uint16_t port) {
  std::string token = random_token();
  if (!app.companion_process->start(port, token)) return false;
  app.companion_endpoint->set(CompanionAddress{port, std::move(token)});
  return true;
}

awaitable<Readiness> bring_up_companion(AppState& app, std::uint16_t port) {
  const auto readiness = co_await wait_until_ready(*app.companion_process, port);
  if (readiness.outcome != Readiness::Outcome::ready) {
    (void)co_await kill_in_background(app.companion_process);  // the outcome says what happened
    co_return readiness;
  }
  log_line("[Python Server] 服务就绪，端口 " + std::to_string(port));
  auto synced = co_await sync_all_settings(*app.database, *app.companion_endpoint);
  if (synced)
    log_line("[Python Server] 配置同步成功");
  else
    log_line("[Python Server] 配置同步失败: " + synced.error());
  app.event_link->keep_open(app.companion_endpoint->get());
  co_return readiness;
}

void start_companion_at_launch(AppState& app, std::uint16_t port) {
  // The start's turn holds the process's lock, and keeps the process (and so the lock) alive: a
  // start still waiting when the app ends is destroyed with the runtime, after the app's state.
  struct StartTurn {
    std::shared_ptr<CompanionProcess> process;
    decltype(app.companion_process->starting.try_lock()) held;
  };
  StartTurn turn{app.companion_process,
                 app.companion_process->starting.try_lock()};  // free: nothing ran yet
  if (!spawn_companion(app, port)) return;
  net::co_spawn(
      app.runtime,
      [&app, port, turn = std::move(turn)]() -> awaitable<void> {
        const auto readiness = co_await bring_up_companion(app, port);
        if (readiness.outcome != Readiness::Outcome::ready) log_launch_failure(readiness, port);
      },
      net::detached);
}

awaitable<Result<void>> stop_companion(AppState& app) {
  app.event_link->let_go();
  if (!app.companion_process->is_running()) co_return Result<void>();  // forgets an exited one
  co_return co_await kill_in_background(app.companion_process);
}

}  // namespace velkora
