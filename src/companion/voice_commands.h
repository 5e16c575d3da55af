#pragma once
// Commands that carry the voice panel's requests to the companion service's /voice routes. Each
// answers the service's JSON answer as it stands, or the page's error text (see
// request_json_for_page); "problem" in an answer says plainly why the microphone cannot be used.
// The level and the test take the panel's voice settings as `settings` (optional), so what the
// panel shows is tried before it is saved.

#include "command_table.h"

namespace velkora {

// {"devices": [name...], "problem": text or null}.
CommandTask get_voice_devices_command(CommandContext ctx);
// The microphone's level now: {"level": 0 to 1, "problem"}.
CommandTask get_voice_level_command(CommandContext ctx);
// Records 3 s and recognises it: {"text", "engine", "seconds", "problem"}.
CommandTask test_voice_input_command(CommandContext ctx);

}  // namespace velkora
