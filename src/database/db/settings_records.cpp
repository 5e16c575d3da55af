/*
 * Converts the settings records to JSON objects and back. Writing leaves out some members when
 * they are empty or at their default, and reading restores the same state from their absence. Each
 * reader first checks that the value is an object, then takes its members in turn and returns the
 * first error met instead of a partly filled record. Secrets pass through here as ordinary
 * strings; SettingsStore seals them before to_json() and opens them after settings_from_json().
 */
#include "database/db/settings_records.h"

#include "util/json_read.h"

namespace velkora {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Reads one member into `out`; false (with `error` set) when it is missing or of the wrong kind.
template <class T, class Reader>
bool read_into(const json& object, std::string_view key, Reader reader, T& out, Error& error) {
  // The reader decides which JSON kind is accepted; `out` is assigned only on success, so a failed
  // read leaves it as it was.
  auto read = json_read::field(object, key, reader);
  if (!read) {
    error = read.take_error();
    return false;
  }
  out = std::move(read).value();
  return true;
}

// Like read_into() for a member that may be missing or null.
template <class T, class Reader>
bool read_optional(const json& object, std::string_view key, Reader reader, std::optional<T>& out,
                   Error& error) {
  // The result has two layers: it fails for a member of the wrong kind, and succeeds with an empty
  // optional for a missing or null one, which then overwrites `out`.
  auto read = json_read::optional_field(object, key, reader);
  if (!read) {
    error = read.take_error();
    return false;
  }
  out = std::move(read).value();
  return true;
}

}  // namespace

ordered_json to_json(const AISettings& s) {
  return ordered_json{{"platform", s.platform},
                      {"model", s.model},
                      {"base_url", s.base_url},
                      {"api_key", s.api_key},
                      {"system_prompt", s.system_prompt}};
}

ordered_json to_json(const VoiceSettings& s) {
  ordered_json object{{"enable_voice", s.enable_voice}, {"wake_word", s.wake_word},
                      {"sleep_word", s.sleep_word},     {"stt_engine", s.stt_engine},
                      {"tts_engine", s.tts_engine},     {"voice_style", s.voice_style}};
  // Tests whether the optional holds a value, not the value itself, so a barge_in of false is
  // still written and stays distinct from one that was not given.
  const auto given = [&object](const char* key, const auto& value) {
    if (value) object[key] = *value;
  };
  given("stt_base_url", s.stt_base_url);
  given("stt_api_key", s.stt_api_key);
  given("stt_model", s.stt_model);
  given("stt_language", s.stt_language);
  given("listen_mode", s.listen_mode);
  given("barge_in", s.barge_in);
  given("input_device", s.input_device);
  given("silence_ms", s.silence_ms);
  return object;
}

ordered_json to_json(const Live2dModelOption& o) {
  return ordered_json{{"label", o.label},
                      {"value", o.value},
                      {"model_path", o.model_path},
                      {"model_name", o.model_name}};
}

ordered_json to_json(const CharacterPlace& p) { return ordered_json{{"x", p.x}, {"y", p.y}}; }

ordered_json to_json(const Live2dSettings& s) {
  ordered_json object = ordered_json::object();
  object["live2d_model_label"] = s.live2d_model_label;
  // Written as null when no option is chosen, unlike the members below, which are left out.
  object["selected_model_option"] =
      s.selected_model_option ? to_json(*s.selected_model_option) : nullptr;
  // The booleans are written only when they differ from what settings_from_json() assumes for a
  // missing member: false here, true for lip_sync. Changing a default on one side alone would
  // change the meaning of stored records.
  if (s.click_through) object["click_through"] = true;
  if (s.start_with_desktop) object["start_with_desktop"] = true;
  if (s.character_place) object["character_place"] = to_json(*s.character_place);
  // Written whenever set, so a chosen 0 survives and is not confused with no choice.
  if (s.sleep_delay_seconds) object["sleep_delay_seconds"] = *s.sleep_delay_seconds;
  if (!s.lip_sync) object["lip_sync"] = false;
  return object;
}

ordered_json to_json(const AccountSettings& s) {
  return ordered_json{{"username", s.username}, {"email", s.email}, {"password", s.password}};
}

ordered_json to_json(const BackendSettings& s) { return ordered_json{{"port", s.port}}; }

template <>
Result<AISettings> settings_from_json<AISettings>(const json& value) {
  if (auto object = json_read::expect_object(value, "an AI settings object"); !object)
    return object.take_error();
  AISettings s;
  Error error;
  // The && chain stops at the first member that fails, so `error` holds that member's error and
  // later reads cannot overwrite it.
  if (read_into(value, "platform", json_read::string, s.platform, error) &&
      read_into(value, "model", json_read::string, s.model, error) &&
      read_into(value, "base_url", json_read::string, s.base_url, error) &&
      read_into(value, "api_key", json_read::string, s.api_key, error) &&
      read_into(value, "system_prompt", json_read::string, s.system_prompt, error))
    return s;
  return error;
}

// The first six members are required; the other eight may be missing or null and then stay empty.
// The value checks run after all reads have succeeded, so a missing member or a wrong kind is
// reported before a value out of range.
template <>
Result<VoiceSettings> settings_from_json<VoiceSettings>(const json& value) {
  if (auto object = json_read::expect_object(value, "a voice settings object"); !object)
    return object.take_error();
  VoiceSettings s;
  Error error;
  if (read_into(value, "enable_voice", json_read::boolean, s.enable_voice, error) &&
      read_into(value, "wake_word", json_read::string, s.wake_word, error) &&
      read_into(value, "sleep_word", json_read::string, s.sleep_word, error) &&
      read_into(value, "stt_engine", json_read::string, s.stt_engine, error) &&
      read_into(value, "tts_engine", json_read::string, s.tts_engine, error) &&
      read_into(value, "voice_style", json_read::string, s.voice_style, error) &&
      read_optional(value, "stt_base_url", json_read::string, s.stt_base_url, error) &&
      read_optional(value, "stt_api_key", json_read::string, s.stt_api_key, error) &&
      read_optional(value, "stt_model", json_read::string, s.stt_model, error) &&
      read_optional(value, "stt_language", json_read::string, s.stt_language, error) &&
      read_optional(value, "listen_mode", json_read::string, s.listen_mode, error) &&
      read_optional(value, "barge_in", json_read::boolean, s.barge_in, error) &&
      read_optional(value, "input_device", json_read::string, s.input_device, error) &&
      read_optional(value, "silence_ms", json_read::int32, s.silence_ms, error)) {
    // An absent mode passes; a given one has to match exactly, so "Hands_Free" is refused.
    if (s.listen_mode && *s.listen_mode != "push_to_talk" && *s.listen_mode != "hands_free")
      return fail("field `listen_mode`: invalid value: string \"" + *s.listen_mode +
                  "\", expected \"push_to_talk\" or \"hands_free\"");
    // Both ends are allowed: 100 and 5000 pass, 99 and 5001 fail. An absent value is not checked.
    if (s.silence_ms && (*s.silence_ms < 100 || *s.silence_ms > 5000))
      return fail("field `silence_ms`: invalid value: integer `" + std::to_string(*s.silence_ms) +
                  "`, expected 100 to 5000 milliseconds");
    return s;
  }
  return error;
}

// Also serves as the nested reader for selected_model_option, so an option lacking any of its four
// members makes the whole Live2D record fail to read.
template <>
Result<Live2dModelOption> settings_from_json<Live2dModelOption>(const json& value) {
  if (auto object = json_read::expect_object(value, "a Live2D model option"); !object)
    return object.take_error();
  Live2dModelOption o;
  Error error;
  if (read_into(value, "label", json_read::string, o.label, error) &&
      read_into(value, "value", json_read::string, o.value, error) &&
      read_into(value, "model_path", json_read::string, o.model_path, error) &&
      read_into(value, "model_name", json_read::string, o.model_name, error))
    return o;
  return error;
}

// Both coordinates are required: {"x": 10} alone is an error, which also fails the Live2D record
// that contains it.
template <>
Result<CharacterPlace> settings_from_json<CharacterPlace>(const json& value) {
  if (auto object = json_read::expect_object(value, "a character place"); !object)
    return object.take_error();
  CharacterPlace p;
  Error error;
  if (read_into(value, "x", json_read::int32, p.x, error) &&
      read_into(value, "y", json_read::int32, p.y, error))
    return p;
  return error;
}

// Only the model label is required. The other members are read one at a time, not in one chain,
// because absence is handled differently among them: some stay empty, others take a default.
template <>
Result<Live2dSettings> settings_from_json<Live2dSettings>(const json& value) {
  if (auto object = json_read::expect_object(value, "a Live2D settings object"); !object)
    return object.take_error();
  Live2dSettings s;
  Error error;
  if (!read_into(value, "live2d_model_label", json_read::string, s.live2d_model_label, error))
    return error;
  // A present option is checked member by member through its own reader, while null, which
  // to_json() writes for none, comes back as empty.
  auto option = json_read::optional_field(value, "selected_model_option",
                                          settings_from_json<Live2dModelOption>);
  if (!option) return option.take_error();
  s.selected_model_option = std::move(option).value();
  auto click_through = json_read::optional_field(value, "click_through", json_read::boolean);
  if (!click_through) return click_through.take_error();
  s.click_through = click_through->value_or(false);
  auto autostart = json_read::optional_field(value, "start_with_desktop", json_read::boolean);
  if (!autostart) return autostart.take_error();
  s.start_with_desktop = autostart->value_or(false);
  auto place =
      json_read::optional_field(value, "character_place", settings_from_json<CharacterPlace>);
  if (!place) return place.take_error();
  s.character_place = *place;
  auto delay = json_read::optional_field(value, "sleep_delay_seconds", json_read::int32);
  if (!delay) return delay.take_error();
  // The inner value() gives the optional and the star its number. 0 passes, as it stands for never
  // dozing; -1 is refused.
  if (delay.value() && *delay.value() < 0)
    return fail("field `sleep_delay_seconds`: invalid value: integer `" +
                std::to_string(*delay.value()) + "`, expected 0 or more seconds");
  s.sleep_delay_seconds = delay.value();
  auto lip_sync = json_read::optional_field(value, "lip_sync", json_read::boolean);
  if (!lip_sync) return lip_sync.take_error();
  // The fallback has to be true, because to_json() leaves the member out exactly when it is true.
  s.lip_sync = lip_sync->value_or(true);
  return s;
}

template <>
Result<AccountSettings> settings_from_json<AccountSettings>(const json& value) {
  if (auto object = json_read::expect_object(value, "an account settings object"); !object)
    return object.take_error();
  AccountSettings s;
  Error error;
  if (read_into(value, "username", json_read::string, s.username, error) &&
      read_into(value, "email", json_read::string, s.email, error) &&
      read_into(value, "password", json_read::string, s.password, error))
    return s;
  return error;
}

// The port is required, so an object without it is an error; backend_port_or_default() then
// answers with its default.
template <>
Result<BackendSettings> settings_from_json<BackendSettings>(const json& value) {
  if (auto object = json_read::expect_object(value, "a backend settings object"); !object)
    return object.take_error();
  BackendSettings s;
  Error error;
  if (read_into(value, "port", json_read::uint16, s.port, error)) return s;
  return error;
}

}  // namespace velkora
