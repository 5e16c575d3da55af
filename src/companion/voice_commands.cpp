/*
 * Turns three voice commands into requests through forward_json and returns its result. The two
 * that take settings build the body first and end with its error when that fails.
 */
#include "companion/voice_commands.h"

#include "companion/forward_json.h"

namespace velkora {

CommandTask get_voice_devices_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "GET", "/voice/devices");
}

CommandTask get_voice_level_command(CommandContext ctx) {
  auto body = settings_body(ctx.args, true);
  if (!body) co_return body.take_error();
  co_return co_await forward_json(ctx.app, body->empty() ? "GET" : "POST", "/voice/level",
                                  std::move(*body));
}

CommandTask test_voice_input_command(CommandContext ctx) {
  auto body = settings_body(ctx.args, true);
  if (!body) co_return body.take_error();
  // A POST even when the body is empty.
  co_return co_await forward_json(ctx.app, "POST", "/voice/test", std::move(*body));
}

}  // namespace velkora
