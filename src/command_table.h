#pragma once
// The table of commands that pages call: each name, the thread it runs on and its handler.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "util/result.h"

namespace velkora {

struct AppState;

// Results keep their members in the order they were written (records have a fixed order).
using CommandResult = Result<nlohmann::ordered_json>;

// What a handler gets: the application, its decoded-on-demand arguments and the calling window.
struct CommandContext {
  AppState& app;
  const CommandArgs& args;
  const std::string& window_label;
};

using CommandHandler = CommandResult (*)(const CommandContext&);
// A handler that waits (on the companion service, a timer or a lock) without holding a runtime
// thread meanwhile. The context's referents live until it completes.
using CommandTask = boost::asio::awaitable<CommandResult>;
using AsyncCommandHandler = CommandTask (*)(CommandContext);

enum class CommandThread {
  ui,    // runs at once on the UI thread; must stay short
  task,  // runs as an independent task on the async runtime
};

struct Command {
  std::string_view name;
  CommandThread thread;
  std::variant<CommandHandler, AsyncCommandHandler> handler;  // async ones run on the runtime only
};

// All commands, in one table. Names match exactly (case-sensitive).
std::span<const Command> command_table();

// The command named `name`, or nullptr for a name not in the table.
const Command* find_command(std::string_view name);

}  // namespace velkora
