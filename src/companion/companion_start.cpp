#include "companion/companion_start.h"

#include <memory>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"
#include "companion/companion_watch.h"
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

}  // namespace

void log_launch_failure(const Readiness& readiness, std::uint16_t port) {
  if (readiness.port_taken())
    log_line("❌ Python 服务启动失败：端口 " + std::to_string(port) + " 被占用");
  else if (readiness.outcome == Readiness::Outcome::exited)
    log_line("❌ Python 服务启动失败：进程退出，退出码 " + std::to_string(readiness.exit_code));
  else
    log_line("❌ Python 服务启动超时：端口 " + std::to_string(port));
}

std::optional<StartedCompanion> spawn_companion(AppState& app, std::uint16_t port) {
  std::string token = random_token();
  auto started = app.companion_process->start(port, token);
  if (started) app.companion_endpoint->set(CompanionAddress{port, std::move(token)});
  return started;
}

awaitable<Readiness> bring_up_companion(AppState& app, std::uint16_t port,
                                        StartedCompanion started) {
  const auto readiness =
      co_await wait_until_ready(*app.companion_process, port, std::move(started.ready_signal));
  if (readiness.outcome != Readiness::Outcome::ready) {
    (void)co_await kill_in_background(app.companion_process);  // the outcome says what happened
    co_return readiness;
  }
  log_line("[Python Server] 服务就绪，端口 " + std::to_string(port));
  app.companion_endpoint->serve();
  auto synced = co_await sync_all_settings(*app.database, *app.companion_endpoint);
  if (synced)
    log_line("[Python Server] 配置同步成功");
  else
    log_line("[Python Server] 配置同步失败: " + synced.error());
  if (auto to = app.companion_endpoint->serving()) app.event_link->keep_open(std::move(*to));
  watch_companion(app, port, std::move(started.exit_notice), started.era);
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
  auto started = spawn_companion(app, port);
  if (!started) return;
  net::co_spawn(
      app.runtime,
      [&app, port, turn = std::move(turn),
       started = std::move(*started)]() mutable -> awaitable<void> {
        const auto readiness = co_await bring_up_companion(app, port, std::move(started));
        if (readiness.outcome != Readiness::Outcome::ready) log_launch_failure(readiness, port);
      },
      net::detached);
}

awaitable<Result<void>> stop_companion(AppState& app) {
  app.companion_endpoint->stop();
  app.event_link->let_go();
  // Even with nothing running, the kill marks the stop: no restart set going before it goes on.
  co_return co_await kill_in_background(app.companion_process);
}

}  // namespace velkora
