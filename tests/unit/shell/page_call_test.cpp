/*
 * Tests the decoding of a page's messages and the queue that hands them on in order. The queue is
 * pushed to on a UI thread; large messages are decoded on a separate pool thread and their results
 * posted back, while small ones need no such detour. The fixture supplies both threads, and a
 * shared future lets a test hold a large decode open while it looks at what has been handled.
 */
#include "shell/gtk/page_call.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "shell/gtk/page_call_queue.h"

namespace velkora::gtk {
namespace {

constexpr const char* shape_error =
    "Malformed message: expected an object with a string `cmd` and an object `args`";

TEST(PageCall, DecodesCallsAndNamesWhatIsWrong) {
  struct Case {
    std::string text;
    std::string error;  // empty: decoded
  };
  // One level over the limit of 256, even before the enclosing object is counted.
  const std::string too_deep = std::string(257, '[') + std::string(257, ']');
  const Case cases[] = {
      {R"({"cmd": "get_notes", "args": {"id": 7}})", ""},
      {R"({"cmd": "get_notes"})", ""},
      {R"([1, 2])", shape_error},
      {R"({"args": {}})", shape_error},
      {R"({"cmd": 5, "args": {}})", shape_error},
      {R"({"cmd": "get_notes", "args": [1]})", shape_error},
      {R"({"cmd": "x", "args": )" + too_deep + "}",
       "Malformed message: JSON nested deeper than 256 levels"},
      {std::string(16 * 1024, '['), "Malformed message: JSON nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters, since one text is 16 KiB long.
    SCOPED_TRACE(c.text.substr(0, 60));
    auto call = decode_page_call(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(call) << call.error();
      EXPECT_EQ(call->command, "get_notes");
      // Holds for the message without `args` too: absent arguments become an empty object, not
      // null.
      EXPECT_TRUE(call->args.is_object());
    } else {
      ASSERT_FALSE(call);
      EXPECT_EQ(call.error(), c.error);
    }
  }
  auto first = decode_page_call(R"({"cmd": "get_notes", "args": {"id": 7}})");
  EXPECT_EQ(first->args, nlohmann::json({{"id", 7}}));
}

TEST(PageCall, TextThatIsNoJsonGivesTheParsersReason) {
  for (const char* text : {"", "{\"cmd\": ", "nul"}) {
    auto call = decode_page_call(text);
    ASSERT_FALSE(call);
    // rfind from position 0 tests for a prefix; the rest of the parser's text is left open.
    EXPECT_EQ(call.error().rfind("Malformed message: [json.exception.parse_error", 0), 0)
        << call.error();
  }
}

// A UI thread of its own and a one-thread decoder, as the desktop shell has.
class PageCallQueueTest : public ::testing::Test {
 protected:
  // The queue gets the decoder's executor and a way to post to the UI thread; both members are
  // declared before it and so exist already.
  PageCallQueueTest()
      : queue_(std::make_shared<PageCallQueue>(
            decoder_.get_executor(),
            [this](std::function<void()> task) { boost::asio::post(ui_, std::move(task)); })) {}
  // The order matters: the decoder may still post to the UI until it is joined, and run() returns
  // only once the work guard is gone, so the UI thread is joined last.
  ~PageCallQueueTest() override {
    decoder_.join();
    work_.reset();
    ui_thread_.join();
  }

  // Runs `task` on the UI thread and waits for it.
  void on_ui(std::function<void()> task) {
    // Capturing by reference is sound because the caller blocks until the task is done. Calling
    // this from the UI thread would wait forever.
    std::promise<void> done;
    boost::asio::post(ui_, [&] {
      task();
      done.set_value();
    });
    done.get_future().wait();
  }

  // A message of command `name`; a large one is decoded only once `go` is ready.
  PageCallQueue::Decode message(std::string name, std::shared_future<void> go = {}) {
    // Captured by value, as the decode may run after this function and its caller's statement have
    // ended. A default future is not valid and is not waited for.
    return [name, go] {
      if (go.valid()) go.wait();
      return decode_page_call(R"({"cmd": ")" + name + R"(", "args": {}})");
    };
  }

  PageCallQueue::Handle record() {
    // Handlers must run on the UI thread whichever thread decoded the message; that is also why
    // handled_ needs no lock.
    return [this](Result<PageCall> call) {
      EXPECT_EQ(std::this_thread::get_id(), ui_thread_.get_id());
      handled_.push_back(call ? call->command : call.error());
    };
  }

  std::vector<std::string> handled() {
    std::vector<std::string> copy;
    // Posted behind whatever the UI thread already has queued, so those tasks are included in the
    // copy.
    on_ui([&] { copy = handled_; });
    return copy;
  }

  void wait_for_handled(std::size_t count) {
    // Gives up after about 500 times 10 ms without failing; the caller's comparison then reports
    // what is absent.
    for (int i = 0; i < 500 && handled().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  boost::asio::io_context ui_;
  // Keeps run() from returning while no task is queued.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_ =
      boost::asio::make_work_guard(ui_);
  std::thread ui_thread_{[this] { ui_.run(); }};
  boost::asio::thread_pool decoder_{1};
  std::shared_ptr<PageCallQueue> queue_;
  std::vector<std::string> handled_;  // on the UI thread only
};

TEST_F(PageCallQueueTest, SmallMessagesAfterALargeOneWaitForIt) {
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  // All five go in within one UI task, so no result posted back can be handled between the pushes.
  on_ui([&] {
    queue_->push(message("first"), false, record());
    queue_->push(message("large", go), true, record());
    queue_->push(message("after"), false, record());
    queue_->push(message("second large", go), true, record());
    queue_->push(message("last"), false, record());
  });
  // Only the message before the large one has run while the large one is being decoded.
  EXPECT_EQ(handled(), std::vector<std::string>{"first"});
  // One release frees both large messages, as they share the future.
  release.set_value();
  wait_for_handled(5);
  EXPECT_EQ(handled(),
            (std::vector<std::string>{"first", "large", "after", "second large", "last"}));
  // Once the page's queue is empty again a small message runs at once.
  on_ui([&] { queue_->push(message("inline"), false, record()); });
  EXPECT_EQ(handled().back(), "inline");
}

TEST_F(PageCallQueueTest, AGoneWindowHearsNothingOfItsLargeMessage) {
  std::promise<void> release;
  on_ui([&] {
    queue_->push(message("large", release.get_future().share()), true, record());
    // Drops the fixture's reference while the decode is still held open.
    queue_.reset();
  });
  release.set_value();
  // Once the pool has finished, anything it posted is ahead of the read in handled(), so a stray
  // delivery would show up.
  decoder_.wait();
  EXPECT_TRUE(handled().empty());
}

}  // namespace
}  // namespace velkora::gtk
