#pragma once
// Decoding of one bridge message from a page: {"id": <integer>, "cmd": "<name>", "args": {…}}.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora::web {

struct BridgeCall {
  nlohmann::ordered_json id = nullptr;  // null until an integer id has been read
  std::string cmd;
  nlohmann::json args = nlohmann::json::object();
  std::string error;  // why the message cannot run; empty for a call to run
};

// Decodes `text`; a malformed message gives a call with `error` set and whatever id was read,
// so the page still gets its one answer.
BridgeCall decode_bridge_call(std::string_view text);

}  // namespace velkora::web
