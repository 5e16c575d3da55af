#pragma once
// A lock for coroutines on Asio executors: a waiter yields to its executor instead of blocking a
// thread, so it may be held across co_await. Waiters get it in the order they asked.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>

namespace velkora {

class AsyncLock {
 public:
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

  // The lock at once when nobody holds it; none otherwise.
  std::optional<Guard> try_lock();

 private:
  void unlock();

  std::mutex mutex_;  // guards held_ and waiters_, never across a wait
  bool held_ = false;
  std::deque<std::function<void()>> waiters_;  // each resumes one waiting caller
};

}  // namespace velkora
