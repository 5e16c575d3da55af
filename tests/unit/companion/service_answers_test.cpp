// How the companion service's answers are read, and what a synced record looks like in the log.
#include <gtest/gtest.h>

#include "companion/chat.h"
#include "companion/settings_push.h"

namespace velkora {
namespace {

// The order is that of the names, not of the text: reply wins although message is written before
// it. A null counts as absent and the next name is tried, but an empty string is present and is
// returned. When none is there, the answer is a fixed apology, not an error.
TEST(ChatReply, TakesTheFirstPresentOfReplyContentMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"content":"c"})", "c"},
      {R"({"message":"m","reply":"r"})", "r"},
      {R"({"reply":null,"content":"c","message":"m"})", "c"},
      {R"({"reply":"","content":"c"})", ""},
      {R"({"message":"m","other":5})", "m"},
      {R"({})", "抱歉，我无法理解你的问题"},
      {R"({"reply":null})", "抱歉，我无法理解你的问题"},
  };
  for (const auto& [text, reply] : cases) {
    auto read = chat_reply(text);
    ASSERT_TRUE(read) << text << ": " << read.error();
    EXPECT_EQ(*read, reply) << text;
  }
}

// The duplicate and the trailing-text cases both begin with a usable reply, yet the whole answer
// is refused.
TEST(ChatReply, RefusesWhatIsNotAChatResponse) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(["a","b"])", "expected a ChatResponse object"},
      {"plain text", "parse error"},
      {"", "parse error"},
      {R"({"reply":5})", "field `reply`"},
      {R"({"reply":"a","reply":"b"})", "duplicate field `reply`"},
      {R"({"reply":"a"} trailing)", "parse error"},
  };
  for (const auto& [text, reason] : cases) {
    auto read = chat_reply(text);
    // The message is evaluated only when the assertion fails, which is when there is a value to
    // print.
    ASSERT_FALSE(read) << text << " read as " << *read;
    EXPECT_NE(read.error().find(reason), std::string::npos) << text << ": " << read.error();
  }
}

// The mask is six asterisks for secrets of different lengths, so the log does not give the length
// away. An empty key stays as it is.
TEST(MaskedForLog, HidesKeysAndPasswordButNothingElse) {
  using nlohmann::json;
  EXPECT_EQ(masked_for_log(json::parse(R"({"api_key":"sk-secret","base_url":"u","model":"m"})")),
            R"({"api_key":"******","base_url":"u","model":"m"})");
  EXPECT_EQ(masked_for_log(json::parse(R"({"email":"e","password":"hunter2","username":"n"})")),
            R"({"email":"e","password":"******","username":"n"})");
  EXPECT_EQ(masked_for_log(json::parse(R"({"stt_api_key":"sk-stt","stt_model":"m"})")),
            R"({"stt_api_key":"******","stt_model":"m"})");
  EXPECT_EQ(masked_for_log(json::parse(R"({"api_key":"","model":"m"})")),
            R"({"api_key":"","model":"m"})");
}

}  // namespace
}  // namespace velkora
