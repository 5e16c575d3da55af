#pragma once
// A lock for coroutines on Asio executors: a waiter yields to its executor instead of blocking a
// thread, so it may be held across co_await. Waiters get it in the order they asked. Held by one
// caller at a time, or by up to `holders` (a counting semaphore).

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>

namespace velkora {

class AsyncLock {
 public:
  explicit AsyncLock(int holders = 1) : free_(holders) {}

  // Releases the lock when it goes; the lock must outlive it.
  class [[nodiscard]] Guard {
   public:
    Guard(Guard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (lock_) lock_->unlock();
    }

   private:
    friend class AsyncLock;
    explicit Guard(AsyncLock* lock) : lock_(lock) {}
    AsyncLock* lock_;
  };

  // Resumes the caller, on its own executor, once the lock is the caller's.
  boost::asio::awaitable<Guard> lock();

  // The lock at once when it has room for one more holder; none otherwise.
  std::optional<Guard> try_lock();

 private:
  void unlock();

  std::mutex mutex_;                           // guards free_ and waiters_, never across a wait
  int free_;                                   // how many more may hold it now
  std::deque<std::function<void()>> waiters_;  // each resumes one waiting caller
};

}  // namespace velkora
