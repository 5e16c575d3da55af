/*
 * Pins down the exact JSON text that settings records are written as and the exact messages given
 * when they cannot be read. A key selects the record type, the input is parsed and converted to
 * that type, and the outcome is turned back into one string, so that success, reader error and
 * unknown key can be compared alike. No database takes part, and secrets stay in plain text at
 * this level. The tables state the format rules: member order, what is left out, and which ranges
 * are accepted.
 */
#include <gtest/gtest.h>

#include "database/db/settings_records.h"

namespace velkora {
namespace {

using nlohmann::json;

// Reads `input` as the record stored under `key` and writes it back; the reader's error instead
// when it does not convert.
std::string round_trip(std::string_view key, const char* input) {
  // The key is known only at run time but the record type is needed at compile time. The visitor
  // bridges this by calling the lambda with a `std::type_identity` tag, from which R is deduced;
  // the tag carries no data. For a key without a record the lambda is not called, so the input is
  // not even parsed.
  auto text = visit_settings_type(key, [&]<class R>(std::type_identity<R>) -> std::string {
    // `json::parse` throws on malformed text, so inputs in the tables must be valid JSON. Faults
    // of shape or range come back through the Result instead.
    auto record = settings_from_json<R>(json::parse(input));
    return record.ok() ? to_json(*record).dump() : "error: " + record.error();
  });
  // An empty optional means the key chose no type, which is kept apart from a reader's error.
  return text.value_or("unknown key");
}

// Results are compared as whole strings, so spacing, member order and an explicit null all count.
struct Case {
  const char* key;
  const char* input;
  const char* result;  // the written JSON, or "error: " and the reader's message
};

// `nlohmann::json` keeps object members sorted by name, so the order of the input is already lost
// after parsing. The expected order therefore has to come from the writer: "platform" leads the AI
// record although "api_key" sorts first.
TEST(SettingsRecords, WrittenCompactInDeclarationOrder) {
  // Optional members do not share one rule. `selected_model_option` is written as null when
  // absent, while a null `stt_model` or `sleep_delay_seconds` disappears. A given `barge_in` of
  // false is kept, but `click_through` of false is dropped as its default. `lip_sync` is the
  // reverse: true is dropped and false is written. Zero is a value of its own, so a sleep delay of
  // 0 survives. Members the record does not know, such as "remember", "host" or "x", are ignored
  // without an error.
  const Case cases[] = {
      {"ai_settings",
       R"({"system_prompt":"be kind","api_key":"k","base_url":"u","model":"m","platform":"p"})",
       R"({"platform":"p","model":"m","base_url":"u","api_key":"k","system_prompt":"be kind"})"},
      {"voice_settings",
       R"({"voice_style":"s","tts_engine":"t","stt_engine":"w","sleep_word":"晚安",)"
       R"("wake_word":"你好","enable_voice":true})",
       R"({"enable_voice":true,"wake_word":"你好","sleep_word":"晚安","stt_engine":"w",)"
       R"("tts_engine":"t","voice_style":"s"})"},
      // Voice input's members: written when given, null read as not given.
      {"voice_settings",
       R"({"silence_ms":800,"barge_in":false,"listen_mode":"hands_free","stt_model":null,)"
       R"("stt_base_url":"http://localhost:8000/v1","enable_voice":true,"wake_word":"",)"
       R"("sleep_word":"","stt_engine":"pocketsphinx","tts_engine":"","voice_style":"",)"
       R"("input_device":"pulse","stt_language":"zh","stt_api_key":"k"})",
       R"({"enable_voice":true,"wake_word":"","sleep_word":"","stt_engine":"pocketsphinx",)"
       R"("tts_engine":"","voice_style":"","stt_base_url":"http://localhost:8000/v1",)"
       R"("stt_api_key":"k","stt_language":"zh","listen_mode":"hands_free","barge_in":false,)"
       R"("input_device":"pulse","silence_ms":800})"},
      {"voice_settings",
       R"({"enable_voice":false,"wake_word":"","sleep_word":"","stt_engine":"",)"
       R"("tts_engine":"","voice_style":"","listen_mode":"push_to_talk","silence_ms":100})",
       R"({"enable_voice":false,"wake_word":"","sleep_word":"","stt_engine":"",)"
       R"("tts_engine":"","voice_style":"","listen_mode":"push_to_talk","silence_ms":100})"},
      {"live2d_settings", R"({"live2d_model_label":"Hiyori"})",
       R"({"live2d_model_label":"Hiyori","selected_model_option":null})"},
      {"live2d_settings", R"({"live2d_model_label":"Hiyori","selected_model_option":null})",
       R"({"live2d_model_label":"Hiyori","selected_model_option":null})"},
      {"live2d_settings", R"({"sleep_delay_seconds":300,"live2d_model_label":"Hiyori"})",
       R"({"live2d_model_label":"Hiyori","selected_model_option":null,"sleep_delay_seconds":300})"},
      {"live2d_settings", R"({"live2d_model_label":"H","sleep_delay_seconds":0})",
       R"({"live2d_model_label":"H","selected_model_option":null,"sleep_delay_seconds":0})"},
      {"live2d_settings", R"({"live2d_model_label":"H","sleep_delay_seconds":null})",
       R"({"live2d_model_label":"H","selected_model_option":null})"},
      {"live2d_settings",
       R"({"selected_model_option":{"model_name":"n","model_path":"p","value":"v","label":"l",)"
       R"("x":1},"live2d_model_label":"H"})",
       R"({"live2d_model_label":"H","selected_model_option":{"label":"l","value":"v",)"
       R"("model_path":"p","model_name":"n"}})"},
      // The desktop members: written when set, left out at their defaults.
      {"live2d_settings",
       R"({"character_place":{"y":-20,"x":1500},"start_with_desktop":true,)"
       R"("live2d_model_label":"H","click_through":true})",
       R"({"live2d_model_label":"H","selected_model_option":null,"click_through":true,)"
       R"("start_with_desktop":true,"character_place":{"x":1500,"y":-20}})"},
      {"live2d_settings",
       R"({"live2d_model_label":"H","click_through":false,"start_with_desktop":false,)"
       R"("character_place":null,"lip_sync":true})",
       R"({"live2d_model_label":"H","selected_model_option":null})"},
      {"live2d_settings", R"({"live2d_model_label":"H","lip_sync":false})",
       R"({"live2d_model_label":"H","selected_model_option":null,"lip_sync":false})"},
      {"account_settings", R"({"password":"pw","email":"e","username":"u","remember":true})",
       R"({"username":"u","email":"e","password":"pw"})"},
      {"backend_settings", R"({"port":0,"host":"ignored"})", R"({"port":0})"},
      {"backend_settings", R"({"port":65535})", R"({"port":65535})"},
  };
  // The input is added to the failure text because several rows share a key.
  for (const auto& c : cases)
    EXPECT_EQ(round_trip(c.key, c.input), c.result) << c.key << " " << c.input;
}

// A message gives the path to the fault from the outside in. For {"x":1.5,"y":0} inside
// `character_place`, the outer reader puts its field name before the inner one, giving "field
// `character_place`: field `x`: ...". When the top-level value is not an object there is no field
// to name, so the message starts with the type error.
TEST(SettingsRecords, ReaderNamesTheFaultyMember) {
  // Three kinds of fault are kept apart: a missing field, an invalid type and an invalid value.
  // Port 70000 is an integer but outside 0 to 65535, so its value is wrong; 5.0 is a floating
  // point number, so its type is wrong even though it is whole. Null in a required member such as
  // `email` is a type error, not a missing field. The silence limits are probed just outside, at
  // 99 and 5001, while 100 is accepted in the table of the previous test.
  const Case cases[] = {
      {"ai_settings", R"({"platform":"p","model":"m","base_url":"u","api_key":"k"})",
       "error: missing field `system_prompt`"},
      {"ai_settings",
       R"({"platform":1,"model":"m","base_url":"u","api_key":"k","system_prompt":"s"})",
       "error: field `platform`: invalid type: integer `1`, expected a string"},
      {"voice_settings",
       R"({"wake_word":"a","sleep_word":"b","stt_engine":"c","tts_engine":"d","voice_style":"e"})",
       "error: missing field `enable_voice`"},
      {"voice_settings",
       R"({"enable_voice":"yes","wake_word":"a","sleep_word":"b","stt_engine":"c",)"
       R"("tts_engine":"d","voice_style":"e"})",
       "error: field `enable_voice`: invalid type: string \"yes\", expected a boolean"},
      {"voice_settings",
       R"({"enable_voice":true,"wake_word":"a","sleep_word":"b","stt_engine":"c",)"
       R"("tts_engine":"d","voice_style":"e","listen_mode":"always"})",
       "error: field `listen_mode`: invalid value: string \"always\", expected \"push_to_talk\" or "
       "\"hands_free\""},
      {"voice_settings",
       R"({"enable_voice":true,"wake_word":"a","sleep_word":"b","stt_engine":"c",)"
       R"("tts_engine":"d","voice_style":"e","silence_ms":99})",
       "error: field `silence_ms`: invalid value: integer `99`, expected 100 to 5000 milliseconds"},
      {"voice_settings",
       R"({"enable_voice":true,"wake_word":"a","sleep_word":"b","stt_engine":"c",)"
       R"("tts_engine":"d","voice_style":"e","silence_ms":5001})",
       "error: field `silence_ms`: invalid value: integer `5001`, expected 100 to 5000 "
       "milliseconds"},
      {"voice_settings",
       R"({"enable_voice":true,"wake_word":"a","sleep_word":"b","stt_engine":"c",)"
       R"("tts_engine":"d","voice_style":"e","barge_in":"yes"})",
       "error: field `barge_in`: invalid type: string \"yes\", expected a boolean"},
      {"voice_settings",
       R"({"enable_voice":true,"wake_word":"a","sleep_word":"b","stt_engine":"c",)"
       R"("tts_engine":"d","voice_style":"e","stt_api_key":7})",
       "error: field `stt_api_key`: invalid type: integer `7`, expected a string"},
      {"live2d_settings", R"({"selected_model_option":null})",
       "error: missing field `live2d_model_label`"},
      {"live2d_settings",
       R"({"live2d_model_label":"H",)"
       R"("selected_model_option":{"label":"l","value":"v","model_path":"p"}})",
       "error: field `selected_model_option`: missing field `model_name`"},
      {"live2d_settings", R"({"live2d_model_label":"H","sleep_delay_seconds":"300"})",
       "error: field `sleep_delay_seconds`: invalid type: string \"300\", expected a 32-bit signed "
       "integer"},
      {"live2d_settings", R"({"live2d_model_label":"H","sleep_delay_seconds":-1})",
       "error: field `sleep_delay_seconds`: invalid value: integer `-1`, expected 0 or more "
       "seconds"},
      {"live2d_settings", R"({"live2d_model_label":"H","selected_model_option":"Hiyori"})",
       "error: field `selected_model_option`: invalid type: string \"Hiyori\", expected a Live2D "
       "model option"},
      {"live2d_settings", R"({"live2d_model_label":"H","click_through":1})",
       "error: field `click_through`: invalid type: integer `1`, expected a boolean"},
      {"live2d_settings", R"({"live2d_model_label":"H","character_place":{"x":1.5,"y":0}})",
       "error: field `character_place`: field `x`: invalid type: floating point `1.5`, expected "
       "a 32-bit signed integer"},
      {"live2d_settings", R"({"live2d_model_label":"H","character_place":{"x":1}})",
       "error: field `character_place`: missing field `y`"},
      {"account_settings", R"({"username":"u","email":"e"})", "error: missing field `password`"},
      {"account_settings", R"({"username":"u","email":null,"password":"p"})",
       "error: field `email`: invalid type: null, expected a string"},
      {"backend_settings", R"({})", "error: missing field `port`"},
      {"backend_settings", R"({"port":70000})",
       "error: field `port`: invalid value: integer `70000`, expected an integer from 0 to 65535"},
      {"backend_settings", R"({"port":-1})",
       "error: field `port`: invalid value: integer `-1`, expected an integer from 0 to 65535"},
      {"backend_settings", R"({"port":5.0})",
       "error: field `port`: invalid type: floating point `5.0`, expected an integer from 0 to "
       "65535"},
      {"backend_settings", R"({"port":"8888"})",
       "error: field `port`: invalid type: string \"8888\", expected an integer from 0 to 65535"},
      {"backend_settings", R"([8888])",
       "error: invalid type: an array, expected a backend settings object"},
      {"ai_settings", R"(null)", "error: invalid type: null, expected an AI settings object"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(round_trip(c.key, c.input), c.result) << c.key << " " << c.input;
}

// Keys are matched exactly: upper case or a trailing space is enough to make one unknown.
TEST(SettingsRecords, OnlyTheFiveKeysHoldRecords) {
  // "{}" would give a missing-field error for "ai_settings" or "backend_settings", so "unknown
  // key" also shows that no reader was reached.
  for (const char* key : {"", "AI_SETTINGS", "ai_settings ", "chat_settings"})
    EXPECT_EQ(round_trip(key, "{}"), "unknown key") << '"' << key << '"';
}

}  // namespace
}  // namespace velkora
