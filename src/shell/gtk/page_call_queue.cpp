#include "shell/gtk/page_call_queue.h"

#include <utility>

#include <boost/asio/post.hpp>

namespace velkora::gtk {

PageCallQueue::PageCallQueue(boost::asio::any_io_executor decoder, PostToUi post_to_ui)
    : decoder_(std::move(decoder)), post_to_ui_(std::move(post_to_ui)) {}

void PageCallQueue::push(Decode decode, bool large, Handle handle) {
  if (!large && waiting_.empty()) {
    handle(decode());
    return;
  }
  auto waiting = std::make_shared<Waiting>(Waiting{std::move(handle), std::nullopt});
  waiting_.push_back(waiting);
  if (!large) {
    // Handed on by the earlier message still being decoded, when it is.
    waiting->call = decode();
    return;
  }
  boost::asio::post(decoder_, [queue = weak_from_this(), slot = std::weak_ptr<Waiting>(waiting),
                               decode = std::move(decode), post = post_to_ui_]() mutable {
    Result<PageCall> call = decode();
    decode = nullptr;  // the message's text goes before its call is handed on
    post([queue, slot, call = std::move(call)]() mutable {
      auto waiting = slot.lock();
      if (!waiting) return;  // the page's window has gone
      waiting->call = std::move(call);
      if (auto self = queue.lock()) self->hand_on_decoded();
    });
  });
}

void PageCallQueue::hand_on_decoded() {
  while (!waiting_.empty() && waiting_.front()->call) {
    std::shared_ptr<Waiting> next = std::move(waiting_.front());
    waiting_.pop_front();
    next->handle(std::move(*next->call));
  }
}

}  // namespace velkora::gtk
