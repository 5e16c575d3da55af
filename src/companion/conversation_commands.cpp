/*
 * Forwards both commands to the same service path, GET to read and DELETE to clear, and returns
 * forward_json's result as it comes.
 */
#include "companion/conversation_commands.h"

#include "companion/forward_json.h"

namespace velkora {
namespace {

constexpr const char* conversation_target = "/conversation";

}  // namespace

CommandTask get_conversation_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "GET", conversation_target);
}

CommandTask clear_conversation_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "DELETE", conversation_target);
}

}  // namespace velkora
