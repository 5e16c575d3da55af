#include "windows/window_commands.h"

#include "app_state.h"
#include "shell/shell.h"
#include "windows/placement.h"
#include "windows/window_factory.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

CommandResult as_null(const Result<void>& result) {
  if (!result) return result.take_error();
  return nlohmann::ordered_json(nullptr);
}

}  // namespace

CommandResult open_window_command(const CommandContext& ctx) {
  auto label = ctx.args.string("label");
  if (!label) return label.take_error();
  if (ctx.app.shell.has_window(*label)) return as_null(show_and_focus(ctx.app, *label));
  return as_null(create_window(ctx.app, *label));
}

CommandResult open_note_window_command(const CommandContext& ctx) {
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  const std::string label = note_window_label(*id);
  Shell& shell = ctx.app.shell;
  if (shell.has_window(label)) return as_null(show_and_focus(ctx.app, label));

  Position position{0, 0};
  if (shell.has_window(std::string(main_window_label))) {
    auto monitor = shell.current_monitor(std::string(main_window_label));
    if (monitor && monitor->has_value()) position = upper_right_position(**monitor);
  }
  return as_null(shell.create_window(note_window_spec(*id, position)));
}

CommandResult show_window_command(const CommandContext& ctx) {
  return as_null(ctx.app.shell.show(ctx.window_label));
}

CommandResult hide_window_command(const CommandContext& ctx) {
  return as_null(ctx.app.shell.hide(ctx.window_label));
}

CommandResult focus_window_command(const CommandContext& ctx) {
  return as_null(ctx.app.shell.focus(ctx.window_label));
}

CommandResult close_window_command(const CommandContext& ctx) {
  return as_null(ctx.app.shell.request_close(ctx.window_label));
}

CommandResult toggle_window_command(const CommandContext& ctx) {
  auto visible = ctx.app.shell.is_visible(ctx.window_label);
  if (!visible) return visible.take_error();
  if (*visible) return as_null(ctx.app.shell.hide(ctx.window_label));
  return as_null(show_and_focus(ctx.app, ctx.window_label));
}

}  // namespace velkora
