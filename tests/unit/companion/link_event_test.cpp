/*
 * Checks the way from a received frame to the payload the pages get: the text is parsed into an
 * event, which is then written out again with a fixed set of keys.
 */
#include "companion/link_event.h"

#include <gtest/gtest.h>

namespace velkora {
namespace {

TEST(WsEvent, ReachesPagesWithAllFiveKeysInOrder) {
  // Fields that are absent come out as null, so pages see the same shape for each event. The outer
  // keys keep a fixed order, while objects inside data are sorted by key, also within arrays: z, a
  // becomes a, z.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type":"tts_audio","audio":"QUJD"})",
       R"({"type":"tts_audio","text":null,"audio":"QUJD","data":null,"name":null})"},
      {R"({"name":"wave","type":"command","extra":[1,2]})",
       R"({"type":"command","text":null,"audio":null,"data":null,"name":"wave"})"},
      {R"({"type":"intent","data":{"z":1,"a":{"y":2,"b":3}},"text":null})",
       R"({"type":"intent","text":null,"audio":null,"data":{"a":{"b":3,"y":2},"z":1},"name":null})"},
      {R"({"type":"x","extra":1,"extra":2})",  // unknown keys are not fields: repeating them is
                                               // harmless
       R"({"type":"x","text":null,"audio":null,"data":null,"name":null})"},
      {R"({"type":"assistant_text","text":"你好","data":[{"b":1,"a":2}]})",
       R"({"type":"assistant_text","text":"你好","audio":null,"data":[{"a":2,"b":1}],"name":null})"},
  };
  for (const auto& [frame, payload] : cases) {
    auto event = parse_ws_event(frame);
    ASSERT_TRUE(event) << frame << ": " << event.error();
    EXPECT_EQ(to_json(*event).dump(), payload) << frame;
  }
}

TEST(WsEvent, RefusesFramesThatAreNoWsEvent) {
  // A type is required and must be a string. Repeating a known key is refused, unlike an unknown
  // one, and so is a second document after the first.
  for (const char* frame :
       {"", "not json", "[]", R"(["tts_audio"])", "null", "{}", R"({"text":"no type"})",
        R"({"type":null})", R"({"type":5})", R"({"type":"x","text":5})",
        R"({"type":"x","audio":[]})", R"({"type":"x","name":{}})", R"({"type":"a","type":"b"})",
        R"({"type":"x","data":1,"data":2})", R"({"type":"x"} {"type":"y"})"}) {
    auto event = parse_ws_event(frame);
    EXPECT_FALSE(event) << frame << " was taken as type " << event->type;
  }
}

}  // namespace
}  // namespace velkora
