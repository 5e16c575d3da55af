#pragma once
// Commands on the event link to the companion service, which the core itself keeps open.

#include "command_table.h"

namespace velkora {

// True at once when the link is open; otherwise one try now on the current address; true, or
// "连接失败: <reason>". Pages need not call it: the link comes up with the service.
CommandTask ws_connect_command(CommandContext ctx);
// {"data"}: sends any JSON value as one text frame; null.
CommandTask ws_send_command(CommandContext ctx);
// Sends {"type":"tts_done"}; null.
CommandTask ws_send_tts_done_command(CommandContext ctx);
// Whether the link is open.
CommandTask ws_is_connected_command(CommandContext ctx);
// The calling window gets the service's events ("ws-event") from now on, as the character
// window always does; null.
CommandTask ws_subscribe_command(CommandContext ctx);

}  // namespace velkora
