/*
 * Turns a relayed tool_call text into a tool run and its answer. parse_tool_call checks the
 * envelope, answer_tool_call posts the work to the runtime, run_tool finds the handler and turns
 * exceptions into errors, and tool_result_message wraps the outcome under the caller's id. The
 * send is then a detached coroutine, so nobody waits for it and a failed send is only logged.
 */
#include "assistant_tools/tool_calls.h"

#include <algorithm>
#include <array>
#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "app_state.h"
#include "assistant_tools/note_tools.h"
#include "assistant_tools/reminder_tools.h"
#include "companion/event_link.h"
#include "database/db/utf8.h"
#include "util/json_read.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace net = boost::asio;

// The size must match the rows: a spare slot would hold an empty name and a null handler, which a
// call with an empty name would then find.
constexpr std::array<Tool, 6> tools{{
    {"create_note", create_note_tool},
    {"append_to_note", append_to_note_tool},
    {"search_notes", search_notes_tool},
    {"set_reminder", set_reminder_tool},
    {"list_reminders", list_reminders_tool},
    {"cancel_reminder", cancel_reminder_tool},
}};

constexpr std::string_view tool_caller = "companion";
constexpr std::size_t max_id_bytes = 100;
constexpr std::size_t max_error_bytes = 2000;

// Caps text that came from the model or a handler before it enters a message or the log.
std::string shown(std::string_view text, std::size_t max_bytes = 100) {
  return std::string(utf8_prefix(text, max_bytes));
}

CommandResult run_tool(AppState& app, const ToolCall& call) {
  auto tool =
      std::find_if(tools.begin(), tools.end(), [&](const Tool& t) { return t.name == call.name; });
  if (tool == tools.end()) return fail("unknown tool `" + shown(call.name) + "`");
  try {
    // The arguments object only refers to the table's name and to call.args, so `call` must stay
    // alive until the handler returns.
    const CommandArgs args(tool->name, call.args);
    const std::string caller(tool_caller);
    return tool->handler(CommandContext{app, args, caller});
  } catch (const std::exception& e) {
    return fail("tool `" + shown(call.name) + "` failed: " + e.what());
  }
}

// Link and message are taken by value because the coroutine is detached and outlives the lambda
// that starts it.
net::awaitable<void> send_result(std::shared_ptr<EventLink> link, nlohmann::json message) {
  auto sent = co_await link->send(message);
  if (!sent) log_line("Tool result not sent: " + sent.error());
}

}  // namespace

std::span<const Tool> tool_table() { return tools; }

Result<ToolCall> parse_tool_call(std::string_view text) {
  auto object = json_read::parse_record(text, "a tool_call object", {"type", "id", "name", "args"});
  if (!object) return object.take_error();
  auto id = object->find("id");
  if (id == object->end()) return fail("a tool_call without `id`");
  // The length counts bytes: a string of 100 passes and one of 101 fails. The number 5 passes, but
  // 5.0 is a floating-point value and fails.
  const bool usable_id =
      id->is_number_integer() ||
      (id->is_string() && id->get_ref<const std::string&>().size() <= max_id_bytes);
  if (!usable_id) return fail("a tool_call whose `id` is no short string or integer");
  ToolCall call;
  call.id = *id;
  // A name that is absent or no string stays empty, which run_tool answers as an unknown tool.
  if (auto name = object->find("name"); name != object->end() && name->is_string())
    call.name = name->get<std::string>();
  // Absent args stay null, so each key a tool asks for is reported missing, while a tool that
  // reads none still runs.
  if (auto args = object->find("args"); args != object->end()) call.args = std::move(*args);
  return call;
}

nlohmann::json tool_result_message(const nlohmann::json& id, const CommandResult& result) {
  nlohmann::json message = {{"type", "tool_result"}, {"id", id}};
  // The result is ordered JSON and the message is plain JSON, so it crosses over as text. Plain
  // JSON sorts members by key, so the written order is not kept here.
  if (result)
    message["ok"] = nlohmann::json::parse(result->dump());
  else
    message["error"] = shown(result.error(), max_error_bytes);
  return message;
}

void answer_tool_call(AppState& app, ToolCall call) {
  // SQLite work, like a page's command: on the runtime, never on the link's reader.
  net::post(app.runtime, [&app, call = std::move(call)] {
    auto result = run_tool(app, call);
    if (!result) log_line("Tool " + shown(call.name) + " refused: " + shown(result.error()));
    net::co_spawn(app.runtime, send_result(app.event_link, tool_result_message(call.id, result)),
                  net::detached);
  });
}

}  // namespace velkora
