/*
 * Tests a coroutine lock that admits a set number of holders, by running many coroutines on a
 * thread pool and recording how many were inside at once. The guard returned by a lock call
 * releases it on destruction, also when the holder has been suspended in between.
 */
#include "util/async_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>

namespace velkora {
namespace {

namespace net = boost::asio;

struct Counters {
  std::atomic<int> inside{0};
  std::atomic<int> most_inside{0};
};

// Holds the lock across a timer wait, as a send holds it across a write.
net::awaitable<void> hold_across_a_wait(AsyncLock& lock, Counters& counters) {
  // The guard lives until the coroutine ends, so `inside` is lowered before the lock is released
  // and never counts a holder that has left.
  auto held = co_await lock.lock();
  const int now = ++counters.inside;
  int most = counters.most_inside;
  // Raises the maximum without a mutex: a failed exchange reloads `most`, and the loop ends once
  // it is no smaller than `now`.
  while (now > most && !counters.most_inside.compare_exchange_weak(most, now)) {
  }
  net::steady_timer timer(co_await net::this_coro::executor, std::chrono::milliseconds(1));
  co_await timer.async_wait(net::use_awaitable);
  --counters.inside;
}

TEST(AsyncLock, AtMostItsHoldersAtATimeAcrossWaitsOnManyThreads) {
  for (const int holders : {1, 4}) {
    net::thread_pool pool(4);
    AsyncLock lock(holders);
    Counters counters;
    std::vector<std::future<void>> done;
    for (int i = 0; i < 40; ++i)
      done.push_back(net::co_spawn(pool, hold_across_a_wait(lock, counters), net::use_future));
    // Waits for each coroutine and rethrows what it threw.
    for (auto& one : done) one.get();
    EXPECT_LE(counters.most_inside, holders);
    EXPECT_GE(counters.most_inside, 1);
    EXPECT_EQ(counters.inside, 0);

    // Released after all of them: a new caller gets it at once.
    net::co_spawn(pool, hold_across_a_wait(lock, counters), net::use_future).get();
    pool.join();
  }
}

TEST(AsyncLock, TryLockTakesOnlyAFreeLockAndItsGuardHandsItOn) {
  net::thread_pool pool(1);
  AsyncLock lock;
  auto first = lock.try_lock();
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(lock.try_lock().has_value());
  auto waiter = net::co_spawn(
      pool, [&]() -> net::awaitable<void> { auto held = co_await lock.lock(); }, net::use_future);
  // Still pending after 50 ms, so the waiter is held up by `first`.
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  first.reset();
  waiter.get();
  EXPECT_TRUE(lock.try_lock().has_value()) << "the waiter released it again";
}

}  // namespace
}  // namespace velkora
