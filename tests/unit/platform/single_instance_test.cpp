/*
 * Checks that one process at a time holds an application id and that a later launch passes its
 * arguments to the holder. The claim returns either a guard or the news that the arguments were
 * handed over. Each test points XDG_RUNTIME_DIR at a directory of its own, so a running copy of
 * the program is not disturbed.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace velkora::platform {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart.
    dir_ = std::filesystem::temp_directory_path() / ("velkora-guard-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string, because the setenv below may invalidate the pointer.
    if (old) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // An empty optional means the variable was not set, which differs from set but empty.
    if (saved_)
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::optional<std::string> saved_;
};

TEST_F(SingleInstanceTest, LaterLaunchHandsItsArgumentsToTheHolder) {
  // Declared before the guard, so they outlive it: the callback refers to all three and may run on
  // another thread.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::vector<std::string>> launches;
  auto first = claim_single_instance("com.example.test", {}, [&](std::vector<std::string> args) {
    std::lock_guard lock(mutex);
    launches.push_back(std::move(args));
    arrived.notify_all();
  });
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_NE(first->guard, nullptr);

  // The second argument has a space and a non-ASCII letter, to show that arguments arrive whole.
  // This callback must not run, since the second launch holds nothing.
  auto second = claim_single_instance("com.example.test", {"--web", "å b"}, [](auto) { FAIL(); });
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_TRUE(second->handed_over);
  EXPECT_EQ(second->guard, nullptr);

  std::unique_lock lock(mutex);
  // The condition is tested before waiting, so a launch that arrived earlier is not missed.
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !launches.empty(); }));
  EXPECT_EQ(launches[0], (std::vector<std::string>{"--web", "å b"}));
}

TEST_F(SingleInstanceTest, GuardIsFreeAgainOnceTheHolderEnds) {
  {
    // The guard goes at the end of this block, which frees the id.
    auto first = claim_single_instance("com.example.test", {}, [](auto) {});
    ASSERT_TRUE(first.ok()) << first.error();
  }
  auto again = claim_single_instance("com.example.test", {}, [](auto) {});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_NE(again->guard, nullptr);
  // The first id is still held at this point.
  auto other_app = claim_single_instance("com.example.other", {}, [](auto) {});
  ASSERT_TRUE(other_app.ok()) << other_app.error();
  EXPECT_NE(other_app->guard, nullptr) << "different ids must not share a guard";
}

}  // namespace
}  // namespace velkora::platform
