#include "util/async_lock.h"

#include <memory>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace velkora {
namespace {

// A call that resumes `handler` later on its own executor (never inside the caller).
template <class Handler>
std::function<void()> resumption(Handler handler) {
  auto executor = boost::asio::get_associated_executor(handler);
  auto shared =
      std::make_shared<Handler>(std::move(handler));  // std::function needs a copyable call
  return [executor, shared] { boost::asio::post(executor, [shared] { std::move (*shared)(); }); };
}

}  // namespace

boost::asio::awaitable<AsyncLock::Guard> AsyncLock::lock() {
  {
    std::lock_guard hold(mutex_);
    if (free_ > 0) {
      --free_;
      co_return Guard(this);
    }
  }
  co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
      [this](auto handler) {
        auto resume = resumption(std::move(handler));
        std::unique_lock hold(mutex_);
        if (free_ == 0) {
          waiters_.push_back(std::move(resume));
          return;
        }
        --free_;  // released between the first look and now
        hold.unlock();
        resume();
      },
      boost::asio::use_awaitable);
  co_return Guard(this);
}

std::optional<AsyncLock::Guard> AsyncLock::try_lock() {
  std::lock_guard hold(mutex_);
  if (free_ == 0) return std::nullopt;
  --free_;
  return Guard(this);
}

void AsyncLock::unlock() {
  std::function<void()> resume_next;
  {
    std::lock_guard hold(mutex_);
    if (waiters_.empty()) {
      ++free_;
      return;
    }
    resume_next = std::move(waiters_.front());  // the lock passes to it still held
    waiters_.pop_front();
  }
  resume_next();
}

}  // namespace velkora
