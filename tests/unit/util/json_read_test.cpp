/*
 * Checks the limits on nesting and on the number of values that guard JSON parsing, both in the
 * bounds check alone and through the parse functions that apply it. Texts are built right at a
 * limit and one step past it, and brackets or commas within strings must not count.
 */
#include <string>

#include <gtest/gtest.h>

#include "util/json_read.h"

namespace velkora {
namespace {

// `depth` openers followed by as many closers: nested(2) is "[[]]".
std::string nested(std::size_t depth, const char* open = "[", const char* close = "]") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonBounds, AcceptsUpToTheLimitsAndRefusesBeyond) {
  struct Case {
    std::string what;
    std::string text;
    bool accepted;
  };
  std::string flat = "[0";
  // The loop adds 99,998 zeros to the first, and the array itself is the 100,000th value.
  for (std::size_t i = 1; i < json_read::max_values - 1; ++i) flat += ",0";
  flat += "]";  // the array and its values: exactly the most allowed
  const std::string object_step = R"({"a":)";
  std::string objects;
  for (std::size_t i = 0; i < json_read::max_nesting + 1; ++i) objects += object_step;
  const Case cases[] = {
      {"arrays at the limit", nested(json_read::max_nesting), true},
      {"arrays one deeper", nested(json_read::max_nesting + 1), false},
      {"100,000 arrays", nested(100'000), false},
      {"unclosed arrays", std::string(1'000'000, '['), false},
      {"objects one deeper", objects + "1" + std::string(json_read::max_nesting + 1, '}'), false},
      {"brackets inside a string", "[\"" + std::string(10'000, '[') + "\"]", true},
      {"escaped quote keeps the string open", R"(["\"[[[[[[[["])", true},
      {"escaped backslash closes it", "[\"\\\\\"," + nested(3) + "]", true},
      {"values at the limit", flat, true},
      {"one value more", "[1," + flat.substr(1), false},
      {"commas inside a string", "[\"" + std::string(200'000, ',') + "\"]", true},
  };
  // The unclosed arrays are no valid JSON, yet must fail with the nesting error, which shows that
  // the bounds are checked before the parser runs.
  for (const auto& c : cases) {
    auto checked = json_read::check_bounds(c.text);
    EXPECT_EQ(checked.ok(), c.accepted) << c.what;
    auto parsed = json_read::parse(c.text);
    if (!c.accepted) {
      ASSERT_FALSE(parsed.ok()) << c.what;
      // Only one row breaks the limit on values; the other refused rows are too deep.
      EXPECT_EQ(parsed.error(), c.what == std::string("one value more")
                                    ? "JSON with more than 100000 values"
                                    : "JSON nested deeper than 256 levels")
          << c.what;
    }
  }
}

TEST(JsonBounds, RecordsRefuseDeepValuesBeforeParsing) {
  // The depth sits in a field's value, so the limit has to cover the whole text, not just the
  // record's own level.
  auto record = json_read::parse_record(R"({"key": )" + nested(100'000) + "}", "a record", {"key"});
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error(), "JSON nested deeper than 256 levels");
  EXPECT_TRUE(json_read::parse_record(R"({"key": )" + nested(10) + "}", "a record", {"key"}).ok());
}

TEST(JsonParse, ReportsTheParsersReason) {
  // 1e999 is well formed but too large for a double, and is refused as well.
  for (const char* text : {"", "[1,", "{\"a\" 1}", "1e999"}) {
    auto parsed = json_read::parse(text);
    EXPECT_FALSE(parsed.ok()) << text;
  }
  auto value = json_read::parse(R"({"a": [1, "x"]})");
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ((*value)["a"][1], "x");
}

}  // namespace
}  // namespace velkora
