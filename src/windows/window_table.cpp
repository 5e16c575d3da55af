/*
 * Turns a label or a note id into the full window description the shell builds from. Fixed windows
 * are copied from a constant table, with the title looked up in the system's UI language at each
 * call; note windows get their values in code, since their label and page depend on the id.
 * Nothing is created here.
 */
#include "windows/window_table.h"

#include <array>

#include "locale/ui_language.h"
#include "locale/window_titles.h"

namespace velkora {
namespace {

// The rows below fill this by position, so the field order is part of the table: swapping two of
// the bools would still compile and change how windows look.
struct Row {
  std::string_view label;
  std::string_view page;
  Size size;
  Size min_size;
  Size max_size;
  bool decorations;
  bool transparent;
  bool always_on_top;
  bool resizable;
  bool in_taskbar;
};

// The count must match the rows. Too many fail to compile, while too few leave blank rows that an
// empty label would match.
constexpr std::array<Row, 7> rows{{
    {"main",
     "index.html?view=live2d",
     {400, 600},
     {400, 600},
     {400, 600},
     false,
     true,
     true,
     false,
     false},
    {"home",
     "index.html?view=home",
     {1000, 700},
     {800, 600},
     {1000, 700},
     true,
     false,
     false,
     true,
     true},
    {"about",
     "index.html?view=about",
     {800, 600},
     {600, 400},
     {800, 600},
     true,
     false,
     false,
     true,
     true},
    {"setting",
     "index.html?view=setting",
     {1000, 800},
     {800, 600},
     {1000, 800},
     true,
     false,
     false,
     true,
     true},
    {"note",
     "index.html?view=note",
     {1000, 700},
     {800, 600},
     {1000, 700},
     false,
     false,
     true,
     true,
     true},
    {"note-management",
     "index.html?view=note-management",
     {480, 400},
     {480, 400},
     {1000, 700},
     false,
     false,
     true,
     true,
     true},
    {"agent",
     "index.html?view=agent",
     {1000, 700},
     {800, 600},
     {1000, 700},
     true,
     false,
     false,
     true,
     true},
}};

}  // namespace

std::optional<WindowSpec> window_spec_for(std::string_view label) {
  for (const Row& row : rows) {
    // The match is exact, so "note-5" does not fall back to the "note" row.
    if (row.label != label) continue;
    WindowSpec spec;
    spec.label = std::string(row.label);
    spec.page = std::string(row.page);
    spec.title = window_title(row.label, system_ui_language());
    spec.size = row.size;
    spec.min_size = row.min_size;
    spec.max_size = row.max_size;
    spec.decorations = row.decorations;
    spec.transparent = row.transparent;
    spec.always_on_top = row.always_on_top;
    spec.resizable = row.resizable;
    // The table says whether a window is in the taskbar and the spec whether to skip it, hence the
    // negation.
    spec.skip_taskbar = !row.in_taskbar;
    // The main window is moved to its corner after it is built; note-management goes to the
    // upper right when the main window's monitor is known.
    spec.centered = row.label != "main" && row.label != "note-management";
    spec.overlay = row.label == main_window_label;
    // The character looks at the pointer wherever it is.
    spec.follows_pointer = row.label == "main";
    return spec;
  }
  return std::nullopt;
}

std::string note_window_label(std::int64_t note_id) { return "note-" + std::to_string(note_id); }

WindowSpec note_window_spec(std::int64_t note_id, Position position) {
  WindowSpec spec;
  spec.label = note_window_label(note_id);
  spec.page = "index.html#/note?id=" + std::to_string(note_id);
  // The title is looked up by the full label, such as "note-7", not by "note".
  spec.title = window_title(spec.label, system_ui_language());
  spec.size = note_window_size;
  spec.min_size = {300, 300};
  spec.max_size = {800, 1000};
  spec.decorations = false;
  spec.transparent = false;
  spec.always_on_top = true;
  spec.resizable = true;
  spec.skip_taskbar = false;
  // Centring is off because the caller has already chosen the position.
  spec.centered = false;
  spec.position = position;
  return spec;
}

}  // namespace velkora
