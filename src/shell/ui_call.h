#pragma once
// Carrying a window request from any thread to the UI thread and waiting for its answer. Both
// shells keep their window state on the UI thread only.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "util/result.h"

namespace velkora {

struct UiThread {
  std::thread::id id;                // set when the loop starts
  std::atomic<bool> stopped{false};  // set once the loop has ended: queued tasks never run then
};

inline const Error shutting_down{"The application is shutting down"};

// Runs `task` on the UI thread through `post` and returns its result; on the UI thread itself it
// runs at once. Fails with `shutting_down` when the loop ends before the task has run.
template <class R, class Task>
R call_on_ui(UiThread& ui, const std::function<void(std::function<void()>)>& post, Task&& task) {
  if (std::this_thread::get_id() == ui.id) return task();
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  post([promise, &task] { promise->set_value(task()); });
  // A task queued after the loop ended never runs; do not wait for it forever.
  while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (ui.stopped) return shutting_down;
  }
  return future.get();
}

}  // namespace velkora
