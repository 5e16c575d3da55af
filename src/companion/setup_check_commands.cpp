#include "companion/setup_check_commands.h"

#include "companion/forward_json.h"

namespace velkora {
namespace {

// The settings object goes to the service as it came; the service checks its fields and answers
// every outcome, failures included, as a JSON object the page reads.
boost::asio::awaitable<CommandResult> forward(CommandContext ctx, const char* target) {
  auto body = settings_body(ctx.args);
  if (!body) co_return body.take_error();
  co_return co_await forward_json(ctx.app, "POST", target, std::move(*body));
}

}  // namespace

CommandTask list_ai_models_command(CommandContext ctx) { return forward(ctx, "/ai/models"); }

CommandTask test_ai_command(CommandContext ctx) { return forward(ctx, "/ai/test"); }

CommandTask check_voice_command(CommandContext ctx) { return forward(ctx, "/voice/check"); }

CommandTask preview_voice_command(CommandContext ctx) { return forward(ctx, "/voice/preview"); }

}  // namespace velkora
