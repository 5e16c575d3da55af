/*
 * Decodes page arguments, then opens windows or acts on the calling one. Opening commands take a
 * label or a note id and reuse a window that already exists; the others act on the label in the
 * command context, so a page cannot name another window through them. Bad arguments return their
 * error before the shell is touched, and success is reported as JSON null.
 */
#include "windows/window_commands.h"

#include "app_state.h"
#include "shell/shell.h"
#include "util/json_read.h"
#include "windows/placement.h"
#include "windows/window_factory.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

using nlohmann::json;

// A region is a handful of rectangles; far more than a drawn character needs is refused.
constexpr std::size_t max_region_rects = 4096;

CommandResult as_null(const Result<void>& result) {
  if (!result) return result.take_error();
  return nlohmann::ordered_json(nullptr);
}

Result<Rect> read_rect(const json& value) {
  if (auto object = json_read::expect_object(value, "a rectangle"); !object)
    return object.take_error();
  Rect rect;
  // The two arrays run in parallel: names[i] must stay the key for members[i]. Reading stops at
  // the first missing or ill-typed field.
  int* members[] = {&rect.x, &rect.y, &rect.width, &rect.height};
  const char* names[] = {"x", "y", "width", "height"};
  for (std::size_t i = 0; i < 4; ++i) {
    auto read = json_read::field(value, names[i], json_read::int32);
    if (!read) return read.take_error();
    *members[i] = *read;
  }
  // Zero width or height is accepted; only negative sizes are refused.
  if (rect.width < 0 || rect.height < 0) return fail("a rectangle has a negative size");
  return rect;
}

Result<std::vector<Rect>> read_region(const json& value) {
  if (!value.is_array())
    return fail("invalid type: " + json_read::describe(value) + ", expected an array");
  // Checked before the loop, so an oversized array is refused without reading its items.
  if (value.size() > max_region_rects)
    return fail("more than " + std::to_string(max_region_rects) + " rectangles");
  std::vector<Rect> region;
  for (const json& item : value) {
    auto rect = read_rect(item);
    // Each earlier item was pushed, so the region's size is the zero-based index of the failing
    // one: a bad third item reports "rectangle 2".
    if (!rect) return fail("rectangle " + std::to_string(region.size()) + ": " + rect.error());
    region.push_back(*rect);
  }
  return region;
}

// The spots of the note-management and note windows, which a new note must not cover.
std::vector<Position> note_spots(Shell& shell) {
  std::vector<Position> spots;
  // The prefix match takes in "note-management" as well as "note-7", but not the table's plain
  // "note" window.
  for (const auto& [label, position] : shell.window_positions())
    if (label.rfind("note-", 0) == 0) spots.push_back(position);
  return spots;
}

}  // namespace

CommandResult open_window_command(const CommandContext& ctx) {
  auto label = ctx.args.string("label");
  if (!label) return label.take_error();
  if (ctx.app.shell.has_window(*label)) return as_null(show_and_focus(ctx.app, *label));
  // Only the table's fixed labels can be built this way. A label such as "note-7" works here just
  // while that window is open; otherwise it is refused as invalid.
  return as_null(create_window(ctx.app, *label));
}

CommandResult open_note_window_command(const CommandContext& ctx) {
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  const std::string label = note_window_label(*id);
  Shell& shell = ctx.app.shell;
  if (shell.has_window(label)) return as_null(show_and_focus(ctx.app, label));

  // Stays at the origin when the character window or every work area is absent; the note still
  // opens.
  Position position{0, 0};
  if (auto area = character_work_area(shell)) {
    position =
        cascade_position(upper_right_position(*area), note_window_size, *area, note_spots(shell));
  }
  return as_null(shell.create_window(note_window_spec(*id, position)));
}

CommandResult set_input_region_command(const CommandContext& ctx) {
  auto region = ctx.args.get("rects", read_region);
  if (!region) return region.take_error();
  // Other windows may send a region too: it is decoded, then dropped, and the caller still gets
  // null.
  if (ctx.window_label == main_window_label)
    ctx.app.click_through->report(ctx.app.shell, std::move(region).value());
  return nlohmann::ordered_json(nullptr);
}

CommandResult set_keyboard_wanted_command(const CommandContext& ctx) {
  auto wanted = ctx.args.get("wanted", json_read::boolean);
  if (!wanted) return wanted.take_error();
  return as_null(ctx.app.shell.set_keyboard_wanted(ctx.window_label, *wanted));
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
  // A failed visibility query is returned to the page and the window is left as it was, unlike the
  // tray's toggle, which hides it.
  if (!visible) return visible.take_error();
  if (*visible) return as_null(ctx.app.shell.hide(ctx.window_label));
  return as_null(show_and_focus(ctx.app, ctx.window_label));
}

}  // namespace velkora
