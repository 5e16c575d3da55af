/*
 * Exposes the shared event link to the pages. The connect, send and query commands await the link
 * and turn its result into JSON: true or false, null for a completed send, or the error text.
 * Subscribing goes to the audience instead and awaits nothing.
 */
#include "companion/link_commands.h"

#include "app_state.h"
#include "companion/companion_endpoint.h"
#include "companion/event_audience.h"
#include "companion/event_link.h"

namespace velkora {

using nlohmann::ordered_json;

CommandTask ws_connect_command(CommandContext ctx) {
  auto to = ctx.app.companion_endpoint->serving();
  // connect() already puts this prefix on its own failures, so it is added here just for a failed
  // address lookup.
  if (!to) co_return fail("连接失败: " + to.error());
  auto connected = co_await ctx.app.event_link->connect(std::move(*to));
  if (!connected) co_return connected.take_error();
  co_return ordered_json(true);
}

CommandTask ws_send_command(CommandContext ctx) {
  auto data = ctx.args.any("data");
  if (!data) co_return data.take_error();
  auto sent = co_await ctx.app.event_link->send(*data);
  if (!sent) co_return sent.take_error();
  co_return ordered_json(nullptr);
}

CommandTask ws_send_tts_done_command(CommandContext ctx) {
  auto sent = co_await ctx.app.event_link->send_tts_done();
  if (!sent) co_return sent.take_error();
  co_return ordered_json(nullptr);
}

CommandTask ws_is_connected_command(CommandContext ctx) {
  co_return ordered_json(co_await ctx.app.event_link->is_connected());
}

CommandTask ws_subscribe_command(CommandContext ctx) {
  ctx.app.event_audience->add(ctx.window_label);
  co_return ordered_json(nullptr);
}

}  // namespace velkora
