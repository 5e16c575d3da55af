#pragma once
// Commands that start, stop and report the companion service.

#include "command_table.h"

namespace velkora {

// {"port"}: (re)starts the service on the port and waits until it accepts connections; the
// port, or a text naming what went wrong ("端口 N 被占用，请更换端口", ...).
CommandTask start_python_backend_command(CommandContext ctx);
// Ends the service's process tree; null.
CommandTask stop_python_backend_command(CommandContext ctx);
// {"running", "port"}. UI thread: only looks at the child and the port.
CommandResult get_backend_status_command(const CommandContext& ctx);

}  // namespace velkora
