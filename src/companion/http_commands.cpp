/*
 * Adapts page commands to the settings and chat calls on the companion endpoint. A command reads
 * the arguments it takes, then the database where it needs one, and stops at the first failure, so
 * nothing is sent after a bad argument.
 */
#include "companion/http_commands.h"

#include "app_state.h"
#include "companion/chat.h"
#include "companion/settings_push.h"
#include "database/database_access.h"

namespace velkora {

using nlohmann::ordered_json;

CommandTask set_setting_command(CommandContext ctx) {
  auto key = ctx.args.string("key");
  if (!key) co_return key.take_error();
  auto value = ctx.args.string("value");
  if (!value) co_return value.take_error();
  co_return co_await set_setting(*ctx.app.companion_endpoint, std::move(*key), std::move(*value));
}

CommandTask sync_all_settings_command(CommandContext ctx) {
  auto db = app_database(ctx.app);
  if (!db) co_return db.take_error();
  auto synced = co_await sync_all_settings(**db, *ctx.app.companion_endpoint);
  if (!synced) co_return synced.take_error();
  co_return ordered_json(nullptr);
}

CommandTask chat_command(CommandContext ctx) {
  auto message = ctx.args.string("message");
  if (!message) co_return message.take_error();
  auto key = ctx.args.string("key");
  if (!key) co_return key.take_error();
  auto db = app_database(ctx.app);
  if (!db) co_return db.take_error();
  auto reply =
      co_await chat(**db, *ctx.app.companion_endpoint, std::move(*message), std::move(*key));
  if (!reply) co_return reply.take_error();
  // The reply is wrapped as one JSON string and not parsed, so text such as {"a":1} reaches the
  // page as text.
  co_return ordered_json(std::move(*reply));
}

}  // namespace velkora
