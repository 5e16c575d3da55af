/*
 * Checks the waits between restarts using made-up clock times, so nothing sleeps. The wait depends
 * on how many earlier restarts still lie within the last five minutes.
 */
#include "companion/restart_policy.h"

#include <gtest/gtest.h>

namespace velkora {
namespace {

using std::chrono::seconds;

TEST(RestartPolicy, DoublesTheWaitAndStopsAfterFiveRestartsInFiveMinutes) {
  RestartPolicy policy;
  auto now = RestartPolicy::Clock::time_point{} + std::chrono::hours(1);
  for (const int expected : {1, 2, 4, 8, 16}) {
    EXPECT_EQ(policy.next_delay(now), seconds(expected));
    // The waits add up to 31 seconds and the lifetimes to 15, so the sixth request comes 46
    // seconds after the first, with all five restarts still in the window.
    now += seconds(expected) + seconds(3);  // the restarted service lived a few seconds
  }
  EXPECT_EQ(policy.next_delay(now), std::nullopt) << "five restarts in five minutes";
  EXPECT_EQ(policy.next_delay(now + std::chrono::minutes(1)), std::nullopt);
}

TEST(RestartPolicy, RestartsOlderThanFiveMinutesNoLongerCount) {
  RestartPolicy policy;
  const auto start = RestartPolicy::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < most_restarts; ++i) ASSERT_TRUE(policy.next_delay(start + seconds(i)));
  // Exactly five minutes after the first restart, that one no longer counts. The four at 1 to 4
  // seconds do, and four doublings of 1 second give 16.
  EXPECT_EQ(policy.next_delay(start + std::chrono::minutes(5)), seconds(16))
      << "the first restart left the window; four remain in it";
  EXPECT_EQ(policy.next_delay(start + std::chrono::minutes(20)), seconds(1)) << "all left it";
}

TEST(RestartPolicy, AStartAskedForForgetsEarlierRestarts) {
  RestartPolicy policy;
  const auto now = RestartPolicy::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < most_restarts; ++i) ASSERT_TRUE(policy.next_delay(now));
  policy.reset();
  EXPECT_EQ(policy.next_delay(now), seconds(1));
}

}  // namespace
}  // namespace velkora
