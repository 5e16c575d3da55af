#pragma once
// The settings panels' checks, forwarded to the companion service with the values as the form
// holds them (saved or not): the models an AI server offers, a short timed test chat, the engine
// and offline voices that would speak, and a spoken sample.

#include "command_table.h"

namespace velkora {

// {"settings": {platform, base_url, api_key}}: the service's answer, {"ok", "models", ...} or
// {"ok": false, "kind", "detail"}.
CommandTask list_ai_models_command(CommandContext ctx);
// {"settings": {platform, base_url, api_key, model, message}}: the service's answer, {"ok",
// "reply", "seconds"} or {"ok": false, "kind", "detail"}.
CommandTask test_ai_command(CommandContext ctx);
// {"settings": {tts_engine, language}}: {"speaker", "online_installed", "offline_voices"}.
CommandTask check_voice_command(CommandContext ctx);
// {"settings": {tts_engine, voice_style, text}}: {"ok", "speaker", "audio" (base64 MP3),
// "seconds"} or {"ok": false, "detail"}.
CommandTask preview_voice_command(CommandContext ctx);

}  // namespace velkora
