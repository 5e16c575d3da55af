#pragma once
// The five settings records, each stored as JSON text under its own key, and their conversions.
// Reading ignores unknown members; writing gives compact JSON with members in declaration order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora {

struct AISettings {
  std::string platform;
  std::string model;
  std::string base_url;
  std::string api_key;  // protected at rest
  std::string system_prompt;
};

struct VoiceSettings {
  bool enable_voice = false;
  std::string wake_word;
  std::string sleep_word;
  std::string stt_engine;
  std::string tts_engine;
  std::string voice_style;
  // Voice input's own settings. Records stored before they existed lack them (the companion
  // service then uses its defaults), so each is written only when given.
  std::optional<std::string> stt_base_url;  // transcription endpoint; else the AI settings' one
  std::optional<std::string> stt_api_key;   // protected at rest
  std::optional<std::string> stt_model;
  std::optional<std::string> stt_language;
  std::optional<std::string> listen_mode;  // "push_to_talk" or "hands_free"
  std::optional<bool> barge_in;
  std::optional<std::string> input_device;
  std::optional<std::int32_t> silence_ms;  // 100 to 5000
};

struct Live2dModelOption {
  std::string label;
  std::string value;
  std::string model_path;
  std::string model_name;
};

// Where the character window was put, in logical desktop coordinates.
struct CharacterPlace {
  int x = 0;
  int y = 0;
};

// The character and its window. The desktop members came later: each may be missing from a
// stored record (read as its default) and is written only when it differs from the default, so
// a record looks as before until one is used.
struct Live2dSettings {
  std::string live2d_model_label;
  std::optional<Live2dModelOption> selected_model_option;  // written as null when none
  bool click_through = false;       // clicks on the window's empty parts reach what lies below
  bool start_with_desktop = false;  // an autostart entry starts the program with the session
  std::optional<CharacterPlace> character_place;  // set by the native side after a drag
  // Seconds left alone before the character dozes, 0 for never; records stored before it existed
  // lack it (the page then uses its default), so it is written only when given.
  std::optional<std::int32_t> sleep_delay_seconds;
  bool lip_sync = true;  // the mouth follows the character's speech
};

struct AccountSettings {
  std::string username;
  std::string email;
  std::string password;  // protected at rest
};

struct BackendSettings {
  std::uint16_t port = 0;
};

// The key each record is stored under.
template <class R>
inline constexpr std::string_view settings_key = {};
template <>
inline constexpr std::string_view settings_key<AISettings> = "ai_settings";
template <>
inline constexpr std::string_view settings_key<VoiceSettings> = "voice_settings";
template <>
inline constexpr std::string_view settings_key<Live2dSettings> = "live2d_settings";
template <>
inline constexpr std::string_view settings_key<AccountSettings> = "account_settings";
template <>
inline constexpr std::string_view settings_key<BackendSettings> = "backend_settings";

// Each record as a JSON object, members in declaration order.
nlohmann::ordered_json to_json(const AISettings& settings);
nlohmann::ordered_json to_json(const VoiceSettings& settings);
nlohmann::ordered_json to_json(const Live2dModelOption& option);
nlohmann::ordered_json to_json(const CharacterPlace& place);
nlohmann::ordered_json to_json(const Live2dSettings& settings);
nlohmann::ordered_json to_json(const AccountSettings& settings);
nlohmann::ordered_json to_json(const BackendSettings& settings);

// Reads record R from JSON; a failure names the member, e.g. "missing field `system_prompt`".
template <class R>
Result<R> settings_from_json(const nlohmann::json& value);
template <>
Result<AISettings> settings_from_json<AISettings>(const nlohmann::json& value);
template <>
Result<VoiceSettings> settings_from_json<VoiceSettings>(const nlohmann::json& value);
template <>
Result<Live2dModelOption> settings_from_json<Live2dModelOption>(const nlohmann::json& value);
template <>
Result<CharacterPlace> settings_from_json<CharacterPlace>(const nlohmann::json& value);
template <>
Result<Live2dSettings> settings_from_json<Live2dSettings>(const nlohmann::json& value);
template <>
Result<AccountSettings> settings_from_json<AccountSettings>(const nlohmann::json& value);
template <>
Result<BackendSettings> settings_from_json<BackendSettings>(const nlohmann::json& value);

// Calls visit(std::type_identity<R>{}) with the record type stored under `key`; none for a key
// that holds no settings record.
template <class Visitor>
auto visit_settings_type(std::string_view key, Visitor&& visit)
    -> std::optional<decltype(visit(std::type_identity<AISettings>{}))> {
  if (key == settings_key<AISettings>) return visit(std::type_identity<AISettings>{});
  if (key == settings_key<VoiceSettings>) return visit(std::type_identity<VoiceSettings>{});
  if (key == settings_key<Live2dSettings>) return visit(std::type_identity<Live2dSettings>{});
  if (key == settings_key<AccountSettings>) return visit(std::type_identity<AccountSettings>{});
  if (key == settings_key<BackendSettings>) return visit(std::type_identity<BackendSettings>{});
  return std::nullopt;
}

}  // namespace velkora
