/*
 * Maps each memory command to one HTTP method and a path under /memories. Arguments are read
 * first, and a bad one ends the command with its error before any request; otherwise forward_json
 * sends the request and its answer or error is returned unchanged.
 */
#include "companion/memory_commands.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include "companion/forward_json.h"

namespace velkora {
namespace {

constexpr const char* memories_target = "/memories";

// For example, id 7 gives "/memories/7".
std::string item_target(std::int64_t id) {
  return std::string(memories_target) + "/" + std::to_string(id);
}

}  // namespace

CommandTask get_memories_command(CommandContext ctx) {
  auto query = ctx.args.string("query");
  if (!query) co_return query.take_error();
  auto limit = ctx.args.int32("limit");
  if (!limit) co_return limit.take_error();
  // Encoding leaves letters, digits and - . _ ~ as they are and escapes the rest, so the query
  // cannot break the target: "a&b c" with limit 20 gives "/memories?q=a%26b%20c&limit=20".
  // Unescaped, the & would end q early.
  std::string target = std::string(memories_target) +
                       "?q=" + boost::urls::encode(*query, boost::urls::unreserved_chars) +
                       "&limit=" + std::to_string(*limit);
  co_return co_await forward_json(ctx.app, "GET", std::move(target));
}

CommandTask add_memory_command(CommandContext ctx) {
  auto memory = ctx.args.get("memory", object_argument);
  if (!memory) co_return memory.take_error();
  co_return co_await forward_json(ctx.app, "POST", memories_target, memory->dump());
}

CommandTask update_memory_command(CommandContext ctx) {
  auto id = ctx.args.int64("id");
  if (!id) co_return id.take_error();
  auto memory = ctx.args.get("memory", object_argument);
  if (!memory) co_return memory.take_error();
  co_return co_await forward_json(ctx.app, "PUT", item_target(*id), memory->dump());
}

CommandTask delete_memory_command(CommandContext ctx) {
  auto id = ctx.args.int64("id");
  if (!id) co_return id.take_error();
  // The id must be in the path: DELETE on the bare /memories is what forget_memories_command sends
  // to erase everything.
  co_return co_await forward_json(ctx.app, "DELETE", item_target(*id));
}

CommandTask forget_memories_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "DELETE", memories_target);
}

CommandTask export_memories_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "GET", std::string(memories_target) + "/export");
}

CommandTask get_memory_settings_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "GET", std::string(memories_target) + "/settings");
}

CommandTask set_memory_settings_command(CommandContext ctx) {
  auto settings = ctx.args.get("settings", object_argument);
  if (!settings) co_return settings.take_error();
  co_return co_await forward_json(ctx.app, "PUT", std::string(memories_target) + "/settings",
                                  settings->dump());
}

}  // namespace velkora
