#pragma once
// One page's command messages on their way to the core: large ones are decoded on a worker
// thread, so that other pages' commands need not wait for them, yet every message is handed on
// on the UI thread in the order the page sent it.

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/any_io_executor.hpp>

#include "shell/gtk/page_call.h"
#include "util/result.h"

namespace velkora::gtk {

class PageCallQueue : public std::enable_shared_from_this<PageCallQueue> {
 public:
  // Runs on the worker thread for a large message; owns the message's text, which goes with it.
  using Decode = std::function<Result<PageCall>()>;
  using Handle = std::function<void(Result<PageCall>)>;
  using PostToUi = std::function<void(std::function<void()>)>;

  // Make it with std::make_shared: work on the decoder holds it weakly.
  PageCallQueue(boost::asio::any_io_executor decoder, PostToUi post_to_ui);

  // On the UI thread. Decodes with `decode`, on the decoder when `large` and at once otherwise,
  // and calls `handle` with the call on the UI thread once every earlier message of the page has
  // been handled.
  void push(Decode decode, bool large, Handle handle);

 private:
  struct Waiting {
    Handle handle;
    std::optional<Result<PageCall>> call;  // set once decoded
  };

  void hand_on_decoded();

  boost::asio::any_io_executor decoder_;
  PostToUi post_to_ui_;
  // Messages not handled yet, oldest first. Only the UI thread holds them, so that a page's reply
  // is released there and never on the worker thread.
  std::deque<std::shared_ptr<Waiting>> waiting_;
};

}  // namespace velkora::gtk
