#pragma once
// Running part of a coroutine on another executor (a connection's strand) and coming back.

#include <optional>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace velkora {

// Awaits `task` on `executor` and resumes the caller on its own executor with the result. Unlike
// co_spawn with use_awaitable alone, T need not be default-constructible (Result<T> is not).
template <class T, class Executor>
boost::asio::awaitable<T> run_on(Executor executor, boost::asio::awaitable<T> task) {
  std::optional<T> result;
  co_await boost::asio::co_spawn(
      executor, [&]() -> boost::asio::awaitable<void> { result.emplace(co_await std::move(task)); },
      boost::asio::use_awaitable);
  co_return std::move(*result);
}

}  // namespace velkora
