#pragma once
// WSEvent: one real-time message from the companion service, as the pages get it in "ws-event".

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora {

struct WSEvent {
  std::string type;  // "assistant_chunk", "assistant_text", "tts_audio", "user_text", "intent", ...
  std::optional<std::string> text;
  std::optional<std::string> audio;  // base64 of an MP3 clip
  nlohmann::json data;               // any JSON; null when absent
  std::optional<std::string> name;
};

// Reads one text frame. Fails when it is not a JSON object, lacks "type", has a field of the
// wrong type, or gives one of the five fields twice; other keys are ignored.
Result<WSEvent> parse_ws_event(std::string_view text);

// The page's payload: all five keys in the order type, text, audio, data, name, absent ones null;
// objects inside "data" with their keys in ascending order.
nlohmann::ordered_json to_json(const WSEvent& event);

}  // namespace velkora
