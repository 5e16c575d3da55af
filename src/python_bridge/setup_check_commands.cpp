#include "python_bridge/setup_check_commands.h"

#include "app_state.h"
#include "python_bridge/service_http.h"
#include "python_bridge/service_port.h"

namespace velkora {
namespace {

using nlohmann::ordered_json;

// The settings object goes to the service as it came; the service checks its fields and answers
// every outcome, failures included, as a JSON object the page reads.
boost::asio::awaitable<CommandResult> forward(CommandContext ctx, const char* target) {
  auto settings = ctx.args.any("settings");
  if (!settings) co_return settings.take_error();
  if (!settings->is_object()) co_return fail("invalid args `settings`: expected an object");
  auto body = co_await post_json_for_page(ctx.app.service_port->get(), target, settings->dump());
  if (!body) co_return body.take_error();
  auto answer = ordered_json::parse(*body, nullptr, false);
  if (answer.is_discarded()) co_return fail("Failed to parse response: " + *body);
  co_return answer;
}

}  // namespace

CommandTask list_ai_models_command(CommandContext ctx) { return forward(ctx, "/ai/models"); }

CommandTask test_ai_command(CommandContext ctx) { return forward(ctx, "/ai/test"); }

CommandTask check_voice_command(CommandContext ctx) { return forward(ctx, "/voice/check"); }

CommandTask preview_voice_command(CommandContext ctx) { return forward(ctx, "/voice/preview"); }

}  // namespace velkora
