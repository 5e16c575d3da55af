#include "companion/voice_commands.h"

#include "companion/forward_json.h"

namespace velkora {

CommandTask get_voice_devices_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "GET", "/voice/devices");
}

CommandTask get_voice_level_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "GET", "/voice/level");
}

CommandTask test_voice_input_command(CommandContext ctx) {
  co_return co_await forward_json(ctx.app, "POST", "/voice/test");
}

}  // namespace velkora
