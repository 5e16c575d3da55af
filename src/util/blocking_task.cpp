/*
 * Runs blocking work as a coroutine on a small thread pool of its own and turns a thrown standard
 * exception into a failed result.
 */
#include "util/blocking_task.h"

#include <exception>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace velkora {
namespace {

// Created on first use and shared by all calls. With two threads, a third blocking task waits
// until one ends.
boost::asio::thread_pool& blocking_threads() {
  static boost::asio::thread_pool pool(2);
  return pool;
}

}  // namespace

// Not a coroutine itself: the work is handed over before any co_await.
boost::asio::awaitable<Result<void>> run_blocking(std::function<void()> work) {
  return boost::asio::co_spawn(
      blocking_threads(),
      [work = std::move(work)]() -> boost::asio::awaitable<Result<void>> {
        std::string failure;
        try {
          work();
        } catch (const std::exception& e) {
          // The fixed prefix keeps `failure` non-empty even when what() is empty, so the test
          // below still sees the throw.
          failure = std::string("background task failed: ") + e.what();
        }
        if (!failure.empty()) co_return fail(failure);
        co_return Result<void>();
      },
      boost::asio::use_awaitable);
}

}  // namespace velkora
