#pragma once
// Commands that start, stop and report the companion service.

#include "command_table.h"

namespace velkora {

// {"port"}: (re)starts the service on the port (companion_start.h): waits until it accepts
// connections and its settings are pushed; the port, or a text naming what went wrong
// ("端口 N 被占用，请更换端口", ...). The event link follows by itself.
CommandTask start_python_backend_command(CommandContext ctx);
// Lets go of the event link and ends the service's process tree; null.
CommandTask stop_python_backend_command(CommandContext ctx);
// {"running", "port"}. UI thread: only looks at the child and the port.
CommandResult get_backend_status_command(const CommandContext& ctx);

}  // namespace velkora
