#include "command_dispatch.h"

#include <exception>
#include <memory>

#include <boost/asio/post.hpp>

#include "app_state.h"
#include "command_table.h"

namespace velkora {
namespace {

void run_command(AppState& app, const Command& command, const std::string& window_label,
                 const nlohmann::json& args, const CommandReply& reply) {
  CommandResult result = fail("");
  try {
    const CommandArgs decoded(command.name, args);
    result = command.handler(CommandContext{app, decoded, window_label});
  } catch (const std::exception& e) {
    // Nothing may escape into the runtime or the shell; the page still gets its one answer.
    result = fail("command `" + std::string(command.name) + "` failed: " + e.what());
  }
  reply(std::move(result));
}

}  // namespace

void dispatch_command(AppState& app, const std::string& window_label, const std::string& name,
                      nlohmann::json args, CommandReply reply) {
  const Command* command = find_command(name);
  if (!command) {
    reply(fail("command " + name + " not found"));
    return;
  }
  if (command->thread == CommandThread::ui) {
    run_command(app, *command, window_label, args, reply);
    return;
  }
  boost::asio::post(app.runtime, [&app, command, window_label, args = std::move(args),
                                  reply = std::move(reply)] {
    run_command(app, *command, window_label, args, reply);
  });
}

}  // namespace velkora
