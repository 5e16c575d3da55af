#pragma once
// The model's tool calls, as the companion service relays them on the event link:
// {"type":"tool_call","id":…,"name":…,"args":{…}}, answered with {"type":"tool_result","id":…,
// "ok":…} or {"type":"tool_result","id":…,"error":"…"}. Each tool's arguments are checked as
// strictly as a page command's; a bad call gets an error the model can read.

#include <functional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_table.h"
#include "util/result.h"

namespace velkora {

struct AppState;

struct ToolCall {
  nlohmann::json id;  // a string or an integer, echoed in the result
  std::string name;
  nlohmann::json args;  // an object
};

struct Tool {
  std::string_view name;
  CommandHandler handler;  // runs on the runtime; its context's window label is "companion"
};

// Every tool, in one table.
std::span<const Tool> tool_table();

// Reads a tool_call message. Fails without an id (string of up to 100 bytes, or an integer):
// there is nothing to answer then. A bad name or args is left for the tool to refuse.
Result<ToolCall> parse_tool_call(std::string_view text);

// The tool_result message for `call`'s `result`.
nlohmann::json tool_result_message(const nlohmann::json& id, const CommandResult& result);

// Runs `call` as a task on the runtime and sends its result back on the event link.
void answer_tool_call(AppState& app, ToolCall call);

}  // namespace velkora
