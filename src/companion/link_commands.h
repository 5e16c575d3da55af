#pragma once
// Commands on the WebSocket link to the companion service.

#include "command_table.h"

namespace velkora {

// Opens a new link on the current service port; true, or "连接失败: <reason>".
CommandTask ws_connect_command(CommandContext ctx);
// {"data"}: sends any JSON value as one text frame; null.
CommandTask ws_send_command(CommandContext ctx);
// Sends {"type":"tts_done"}; null.
CommandTask ws_send_tts_done_command(CommandContext ctx);
// Whether the link is open.
CommandTask ws_is_connected_command(CommandContext ctx);

}  // namespace velkora
