#include "companion/companion_watch.h"

#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/companion_process.h"
#include "companion/companion_start.h"
#include "companion/event_audience.h"
#include "companion/event_link.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace net = boost::asio;
using net::awaitable;

// Starts the service again on `port` until one start becomes ready (it is then watched anew), a
// start or stop someone asks for comes first, or the restarts are used up.
awaitable<void> restart(AppState& app, std::uint16_t port, std::uint64_t era) {
  const auto process = app.companion_process;  // kept alive with the lock it hands out
  net::steady_timer pause(co_await net::this_coro::executor);
  while (true) {
    const auto delay = process->restarts.next_delay(RestartPolicy::Clock::now());
    if (!delay) {
      log_line("❌ Python 服务在 5 分钟内已重启 " + std::to_string(most_restarts) +
               " 次，不再自动重启");
      app.event_audience->announce_service_stopped();
      co_return;
    }
    log_line("Python 服务将在 " + std::to_string(delay->count()) + " 秒后重启");
    pause.expires_after(*delay);
    co_await pause.async_wait(net::use_awaitable);

    auto turn = co_await process->starting.lock();
    if (process->era() != era) co_return;  // started or stopped by someone meanwhile
    auto started = spawn_companion(app, port);
    if (started) {
      const auto readiness = co_await bring_up_companion(app, port, std::move(*started));
      if (readiness.outcome == Readiness::Outcome::ready) co_return;
      log_launch_failure(readiness, port);
    }
    era = process->era();  // this start's own spawn and kill
  }
}

awaitable<void> watch(AppState& app, std::uint16_t port, platform::UniqueFd exit_notice,
                      std::uint64_t era) {
  net::posix::stream_descriptor notice(co_await net::this_coro::executor, exit_notice.release());
  auto [failed] = co_await notice.async_wait(net::posix::stream_descriptor::wait_read,
                                             net::as_tuple(net::use_awaitable));
  if (failed) co_return;
  const auto code = app.companion_process->claim_unexpected_end(era);
  if (!code) co_return;  // stopped or replaced: nothing unexpected
  app.companion_endpoint->stop();
  app.event_link->let_go();
  log_line("❌ Python 服务意外退出，退出码 " + std::to_string(*code));
  co_await restart(app, port, app.companion_process->era());
}

}  // namespace

void watch_companion(AppState& app, std::uint16_t port, platform::UniqueFd exit_notice,
                     std::uint64_t era) {
  if (!exit_notice.valid()) return;
  net::co_spawn(app.runtime, watch(app, port, std::move(exit_notice), era), net::detached);
}

}  // namespace velkora
