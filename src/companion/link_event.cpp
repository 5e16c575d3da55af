/*
 * Turns a service frame into a WSEvent, and a WSEvent into the page's JSON. parse_ws_event reads
 * the fields one after another and returns the first error; to_json writes a key for every field,
 * so a page finds the same shape each time.
 */
#include "companion/link_event.h"

#include "util/json_read.h"

namespace velkora {
namespace {

using nlohmann::ordered_json;

// An empty string stays "" and only an absent value becomes null, so the page can tell them apart.
ordered_json or_null(const std::optional<std::string>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

}  // namespace

Result<WSEvent> parse_ws_event(std::string_view text) {
  auto object =
      json_read::parse_record(text, "a WSEvent object", {"type", "text", "audio", "data", "name"});
  if (!object) return object.take_error();
  auto type = json_read::field(*object, "type", json_read::string);
  if (!type) return type.take_error();
  auto event_text = json_read::optional_field(*object, "text", json_read::string);
  if (!event_text) return event_text.take_error();
  auto audio = json_read::optional_field(*object, "audio", json_read::string);
  if (!audio) return audio.take_error();
  auto name = json_read::optional_field(*object, "name", json_read::string);
  if (!name) return name.take_error();

  WSEvent event;
  event.type = std::move(type).value();
  event.text = std::move(event_text).value();
  event.audio = std::move(audio).value();
  event.name = std::move(name).value();
  // Any JSON type is accepted here, so no reader is needed that could fail; without the key,
  // event.data keeps its default, null.
  if (auto data = object->find("data"); data != object->end()) event.data = std::move(*data);
  return event;
}

ordered_json to_json(const WSEvent& event) {
  ordered_json payload;
  payload["type"] = event.type;
  payload["text"] = or_null(event.text);
  payload["audio"] = or_null(event.audio);
  payload["data"] = ordered_json(event.data);
  payload["name"] = or_null(event.name);
  return payload;
}

}  // namespace velkora
