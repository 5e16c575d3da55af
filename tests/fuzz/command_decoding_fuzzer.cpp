// Feeds arbitrary bytes through what a page's message meets first: the bridge's message decoding,
// the argument readers of every command, and the record readers behind them. Any crash, sanitizer
// report or exception escaping is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_args.h"
#include "database/db/notes.h"
#include "database/db/settings_records.h"
#include "shell/web/bridge_call.h"
#include "util/json_read.h"

namespace {

using velkora::CommandArgs;
using velkora::json_read::json;

// Every reader on every key the commands use; only that none of them crashes matters.
void read_arguments(const CommandArgs& args) {
  for (const char* key : {"id", "page", "limit", "ids", "key", "settings", "note", "data", "label",
                          "message", "port"}) {
    (void)args.int64(key);
    (void)args.int32(key);
    (void)args.uint16(key);
    (void)args.string(key);
    (void)args.int64_array(key);
    if (auto value = args.any(key); value) (void)value->dump();
  }
}

void read_records(const json& value) {
  (void)velkora::note_create_from_json(value);
  (void)velkora::note_update_from_json(value);
  (void)velkora::settings_from_json<velkora::AISettings>(value);
  (void)velkora::settings_from_json<velkora::VoiceSettings>(value);
  (void)velkora::settings_from_json<velkora::Live2dSettings>(value);
  (void)velkora::settings_from_json<velkora::AccountSettings>(value);
  (void)velkora::settings_from_json<velkora::BackendSettings>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto call = velkora::web::decode_bridge_call(text);
  if (call.error.empty()) {
    const CommandArgs args(call.cmd, call.args);
    read_arguments(args);
    for (const char* key : {"settings", "note"}) {
      if (auto it = call.args.find(key); it != call.args.end()) read_records(*it);
    }
  }

  (void)velkora::json_read::check_bounds(text);
  if (auto record = velkora::json_read::parse_record(text, "a record", {"type", "text", "data"}))
    read_records(*record);
  return 0;
}
