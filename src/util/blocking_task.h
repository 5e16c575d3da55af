#pragma once
// Blocking work (waiting for a process to end) run off the async runtime, so that no runtime
// thread that other tasks wait on is held by it.

#include <functional>

#include <boost/asio/awaitable.hpp>

#include "util/result.h"

namespace velkora {

// Runs `work` on a thread kept for blocking work; awaiting the result resumes the caller on its
// own executor once `work` is done. Fails with the reason when `work` throws.
// Pass a named function, not a lambda written inside the co_await: GCC 12 destroys such a
// temporary twice.
boost::asio::awaitable<Result<void>> run_blocking(std::function<void()> work);

}  // namespace velkora
