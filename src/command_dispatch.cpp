/*
 * Routes a page call by name to its handler and passes the outcome to the reply callback. A
 * handler that waits is spawned as a coroutine, a UI-thread command runs inside the call, and the
 * others are posted to the runtime. Both runners turn a handler's exception into an error result,
 * so the three routes answer in the same way.
 */
#include "command_dispatch.h"

#include <exception>
#include <memory>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "app_state.h"
#include "command_table.h"

namespace velkora {
namespace {

// Nothing may escape into the runtime or the shell; the page still gets its one answer.
Error failed_with(const Command& command, const std::exception& e) {
  return fail("command `" + std::string(command.name) + "` failed: " + e.what());
}

void run_command(AppState& app, const Command& command, CommandHandler handler,
                 const std::string& window_label, const nlohmann::json& args,
                 const CommandReply& reply) {
  // A placeholder: either the handler's result or the caught exception replaces it before the
  // reply.
  CommandResult result = fail("");
  try {
    const CommandArgs decoded(command.name, args);
    result = handler(CommandContext{app, decoded, window_label});
  } catch (const std::exception& e) {
    result = failed_with(command, e);
  }
  // The reply stays outside the try block, so an exception thrown by the callback itself cannot
  // lead to a second answer.
  reply(std::move(result));
}

// Label, arguments and reply are taken by value because the coroutine outlives the dispatching
// call. The command can be a reference since it points into the static table.
boost::asio::awaitable<void> run_async_command(AppState& app, const Command& command,
                                               AsyncCommandHandler handler,
                                               std::string window_label, nlohmann::json args,
                                               CommandReply reply) {
  CommandResult result = fail("");
  try {
    const CommandArgs decoded(command.name, args);
    result = co_await handler(CommandContext{app, decoded, window_label});
  } catch (const std::exception& e) {
    result = failed_with(command, e);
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
  // This is tested before the thread field, so a waiting handler goes to the runtime whatever its
  // row says there.
  if (const auto* async_handler = std::get_if<AsyncCommandHandler>(&command->handler)) {
    boost::asio::co_spawn(app.runtime,
                          run_async_command(app, *command, *async_handler, window_label,
                                            std::move(args), std::move(reply)),
                          boost::asio::detached);
    return;
  }
  // The variant has two alternatives and the other was ruled out above, so this get cannot throw.
  const CommandHandler handler = std::get<CommandHandler>(command->handler);
  if (command->thread == CommandThread::ui) {
    run_command(app, *command, handler, window_label, args, reply);
    return;
  }
  // The posted task owns its label, arguments and reply, as the caller's are gone by the time it
  // runs.
  boost::asio::post(app.runtime, [&app, command, handler, window_label, args = std::move(args),
                                  reply = std::move(reply)] {
    run_command(app, *command, handler, window_label, args, reply);
  });
}

}  // namespace velkora
