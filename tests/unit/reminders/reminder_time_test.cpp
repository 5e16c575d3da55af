/*
 * Pins the process to a zone eight hours ahead of UTC, then checks how written times are parsed,
 * rendered as UTC or local text, and read as a reminder's due time. The fixture holds TZ in a
 * ScopedEnv, and tzset has to follow each change of it. Most checks run from tables, and the
 * reminder cases are judged against a fixed "now" instead of the clock.
 */
#include <time.h>

#include <gtest/gtest.h>

#include "database/storage_fixture.h"
#include "reminders/reminder_input.h"
#include "reminders/reminder_time.h"

namespace velkora {
namespace {

using nlohmann::json;

// Local time is eight hours ahead of UTC, without daylight saving, whatever zone the machine has.
class InChinaTime : public ::testing::Test {
 protected:
  // The member initialiser has set TZ by the time this runs; tzset makes the C library take it up.
  void SetUp() override { tzset(); }
  // The old TZ must be back before tzset, or later tests would go on in this zone.
  void TearDown() override {
    zone_.reset();
    tzset();
  }
  // POSIX counts TZ offsets westward, so -8 means eight hours ahead of UTC.
  std::unique_ptr<test::ScopedEnv> zone_ = std::make_unique<test::ScopedEnv>("TZ", "CST-8");
};

// The offset is subtracted: 18:30 at -05:30 is 24:00 UTC, hence midnight of the next day.
// Fractions of a second are dropped.
TEST_F(InChinaTime, WrittenTimesBecomeUtc) {
  const struct {
    const char* written;
    const char* utc;
  } cases[] = {
      {"2025-06-01T18:30:00Z", "2025-06-01 18:30:00"},
      {"2025-06-01T18:30:00+08:00", "2025-06-01 10:30:00"},
      {"2025-06-01T18:30-05:30", "2025-06-02 00:00:00"},
      {"2025-06-01 18:30:59.250Z", "2025-06-01 18:30:59"},
      {"2025-06-01T18:30:00", "2025-06-01 10:30:00"},  // local time
      {"2025-06-01T02:00", "2025-05-31 18:00:00"},     // local, the day before in UTC
      {"2024-02-29T00:00:00Z", "2024-02-29 00:00:00"},
  };
  for (const auto& c : cases) {
    auto when = parse_when(c.written);
    ASSERT_TRUE(when.ok()) << c.written << ": " << when.error();
    EXPECT_EQ(utc_text(*when), c.utc) << c.written;
    // The way back gives the same second even for the row with .250, since parsing kept no
    // fraction.
    auto back = parse_utc_text(c.utc);
    ASSERT_TRUE(back.ok()) << c.utc;
    EXPECT_EQ(*back, *when) << c.utc;
  }
}

// Besides malformed text this covers dates the calendar lacks (29 February 2025), offsets as large
// as +15:00 and times before 1970.
TEST_F(InChinaTime, OtherFormsAndImpossibleDatesAreRefused) {
  for (const char* written :
       {"", "tomorrow 6pm", "2025-06-01", "2025-6-1T18:30", "2025-06-01T18",
        "2025-06-01T18:30:", "2025-06-01T18:30:00Zjunk", "2025-06-01T18:30:00+8",
        "2025-06-01T18:30:00+15:00", "2025-02-30T10:00:00Z", "2025-02-29T10:00Z",
        "2025-13-01T10:00Z", "2025-06-01T24:00Z", "2025-06-01T18:60", "2025-06-01T18:30:60",
        "1969-12-31T23:59:59Z", "2025-06-01T18:30:00."}) {
    EXPECT_FALSE(parse_when(written).ok()) << written;
  }
}

TEST_F(InChinaTime, LocalTextCarriesTheOffset) {
  auto when = parse_when("2025-06-01T10:30:00Z");
  ASSERT_TRUE(when.ok());
  EXPECT_EQ(local_text(*when), "2025-06-01T18:30:00+08:00");
  EXPECT_EQ(local_zone_name(), "CST-8");
}

TEST_F(InChinaTime, ReminderArgumentsAreReadStrictly) {
  // Noon local time, which is 04:00 UTC.
  const UnixSeconds now = *parse_when("2025-06-01T12:00:00+08:00");
  auto made =
      reminder_create_from_json(json{{"text", "call mum"}, {"when", "2025-06-01T18:00"}}, now);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made->due_at, "2025-06-01 10:00:00");
  // No zone was given, so the local zone's name is filled in.
  EXPECT_EQ(made->time_zone, "CST-8");

  const struct {
    json value;
    const char* error;  // a part of the error text
  } refused[] = {
      {json{{"when", "2025-06-01T18:00"}}, "missing field `text`"},
      {json{{"text", 5}, {"when", "2025-06-01T18:00"}}, "field `text`: invalid type"},
      {json{{"text", std::string(1001, 'x')}, {"when", "2025-06-01T18:00"}},
       "a text of 1001 bytes, expected at most 1000"},
      {json{{"text", " \n "}, {"when", "2025-06-01T18:00"}}, "an empty text"},
      {json{{"text", "x"}}, "missing field `when`"},
      {json{{"text", "x"}, {"when", 1748772000}}, "field `when`: invalid type"},
      {json{{"text", "x"}, {"when", "2025-06-01T11:59"}}, "提醒时间已经过去"},
      {json{{"text", "x"}, {"when", "2025-06-01T12:00:00"}}, "提醒时间已经过去"},
      {json{{"text", "x"}, {"when", "2025-06-01T18:00"}, {"time_zone", ""}}, "an empty time zone"},
      {json{{"text", "x"}, {"when", "2025-06-01T18:00"}, {"time_zone", std::string(65, 'z')}},
       "at most 64"},
      {json::array(), "expected a reminder object"},
  };
  // A time equal to `now` is refused like an earlier one: a reminder must lie strictly ahead.
  for (const auto& c : refused) {
    auto read = reminder_create_from_json(c.value, now);
    ASSERT_FALSE(read.ok()) << c.value.dump();
    EXPECT_NE(read.error().find(c.error), std::string::npos)
        << c.value.dump() << ": " << read.error();
  }
}

}  // namespace
}  // namespace velkora
