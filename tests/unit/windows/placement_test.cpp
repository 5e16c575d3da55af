/*
 * Checks the arithmetic that places windows on the monitors' work areas, then the table that gives
 * each label its window. Placement functions take plain rectangles, sizes and positions and return
 * a position, so the cases need no display. The character window goes to a lower right corner or
 * its saved place, while notes step away from an upper right start.
 */
#include "windows/placement.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "locale/ui_language.h"
#include "locale/window_titles.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

// Both places keep 40 px from the edges. For the first row the character is at 1920 - 400 - 40 =
// 1480 and 1080 - 600 - 40 = 440; the other window, 480 wide, is at 1920 - 480 - 40 = 1400. An
// area's own origin is added, as for the second monitor: 1920 + 1706 - 440 = 3186.
TEST(Placement, CornersOfWorkAreas) {
  struct Case {
    Rect area;
    Position character;
    Position upper_right;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, {1480, 440}, {1400, 40}},
      {{0, 0, 1920, 1040}, {1480, 400}, {1400, 40}},    // a 40 px panel at the bottom
      {{0, 32, 1920, 1048}, {1480, 440}, {1400, 72}},   // a 32 px panel at the top
      {{1920, 0, 1706, 960}, {3186, 320}, {3106, 40}},  // a second monitor at 150 %
      {{0, 0, 300, 200}, {-140, -440}, {-220, 40}},     // smaller than the window: off the edge
  };
  for (const auto& c : cases) {
    auto main = default_character_position(c.area, {400, 600});
    auto upper = upper_right_position(c.area);
    EXPECT_EQ(main.x, c.character.x) << c.area.width;
    EXPECT_EQ(main.y, c.character.y) << c.area.height;
    EXPECT_EQ(upper.x, c.upper_right.x) << c.area.width;
    EXPECT_EQ(upper.y, c.upper_right.y) << c.area.y;
  }
}

TEST(Placement, SavedCharacterPlaceIsClampedOrFallsBack) {
  const std::vector<Rect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  const Size window{400, 600};
  struct Case {
    const char* name;
    std::optional<Position> saved;
    std::vector<Rect> areas;
    std::optional<Position> expected;
  };
  // A saved place is moved just far enough to fit the area it overlaps most: y 900 becomes 1040 -
  // 600 = 440. At x 1800 the window has 120 px on the first monitor and 280 on the second, so it
  // moves to 1920. With no overlap at all the default corner of the first area is used.
  const Case cases[] = {
      {"nothing saved", std::nullopt, two, Position{1480, 400}},
      {"inside", Position{100, 200}, two, Position{100, 200}},
      {"on the second monitor", Position{2500, 300}, two, Position{2500, 300}},
      {"partly below the panel", Position{100, 900}, two, Position{100, 440}},
      {"partly off the left edge", Position{-150, 100}, two, Position{0, 100}},
      {"across the monitors' seam: onto the one with more of it", Position{1800, 100}, two,
       Position{1920, 100}},
      {"its monitor gone", Position{2500, 300}, {two[0]}, Position{1480, 400}},
      {"far away", Position{-50000, 90000}, two, Position{1480, 400}},
      {"at the int limits",
       Position{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}, two,
       Position{1480, 400}},
      {"no monitor at all", Position{100, 200}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto spot = character_position(c.saved, window, c.areas);
    ASSERT_EQ(spot.has_value(), c.expected.has_value()) << c.name;
    // Both are empty here, as the assertion above has compared them.
    if (!spot) continue;
    EXPECT_EQ(spot->x, c.expected->x) << c.name;
    EXPECT_EQ(spot->y, c.expected->y) << c.name;
  }
}

TEST(Placement, NotesCascadeWithoutCoveringEachOther) {
  const Rect area{0, 0, 1920, 1080};
  const Size note{480, 600};
  const Position start = upper_right_position(area);
  // Each result is added to this list, so every new note must avoid all earlier ones.
  std::vector<Position> taken = {start};  // the note manager
  for (int i = 0; i < 40; ++i) {
    const Position spot = cascade_position(start, note, area, taken);
    for (const Position& other : taken)
      ASSERT_FALSE(spot.x == other.x && spot.y == other.y) << "note " << i << " at " << spot.x;
    // The cascade moves left and down, so these are the two edges it could cross.
    EXPECT_GE(spot.x, area.x) << i;
    EXPECT_LE(spot.y + note.height, area.y + area.height) << i;
    taken.push_back(spot);
  }
  // Each step goes 32 px left and 32 px down from (1400, 40).
  EXPECT_EQ(taken[1].x, 1368);
  EXPECT_EQ(taken[1].y, 72);
  EXPECT_EQ(taken[2].x, 1336);
  EXPECT_EQ(taken[2].y, 104);
  // 1080 - 600 - 40 leaves room for 13 steps of 32 px; the 14th note starts the next run.
  EXPECT_EQ(taken[14].x, 1400);
  // The 13th step is at y 40 + 13 * 32 = 456, and one more would pass the last fitting y of 480.
  // The new run starts at the original x, 8 px lower.
  EXPECT_EQ(taken[14].y, 48);
}

TEST(Placement, CascadeStartsWhereNothingIs) {
  const Rect area{0, 0, 1920, 1080};
  // Only the first step's spot is taken, so the start itself is free and is used.
  auto spot = cascade_position({1400, 40}, {480, 600}, area, {{1368, 72}});
  EXPECT_EQ(spot.x, 1400);
  EXPECT_EQ(spot.y, 40);
  // A work area too small for even one step keeps starting new runs.
  auto tiny = cascade_position({0, 0}, {480, 600}, {0, 0, 100, 100}, {{0, 0}});
  EXPECT_EQ(tiny.x, 0);
  EXPECT_EQ(tiny.y, 8);
}

TEST(Placement, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(saturate_to_int(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(saturate_to_int(-1e12), std::numeric_limits<int>::min());
  EXPECT_EQ(saturate_to_int(-440.0), -440);
  // Subtracting the window's width and margin from the smallest int would overflow, so the result
  // stays at that limit.
  auto upper = upper_right_position({std::numeric_limits<int>::min(), 0, 0, 0});
  EXPECT_EQ(upper.x, std::numeric_limits<int>::min());
}

TEST(Placement, CentresInLogicalPixels) {
  auto centred = centered_position({1920, 1080, 1.0}, {1000, 800});
  EXPECT_EQ(centred.x, 460);
  EXPECT_EQ(centred.y, 140);
  // The monitor's size is divided by its scale first: 3840 / 2 = 1920, and (1920 - 1000) / 2 =
  // 460, the same as on the unscaled monitor.
  auto scaled = centered_position({3840, 2160, 2.0}, {1000, 800});
  EXPECT_EQ(scaled.x, 460);
  EXPECT_EQ(scaled.y, 140);
}

TEST(WindowTable, LabelsAndNoteWindows) {
  for (const char* label :
       {"main", "home", "about", "setting", "note", "note-management", "agent"}) {
    auto spec = window_spec_for(label);
    ASSERT_TRUE(spec.has_value()) << label;
    EXPECT_EQ(spec->title, window_title(label, system_ui_language())) << label;
  }
  // Labels match exactly, including case; a single note's label has no row in the table.
  for (const char* label : {"settings", "Main", "note-7", ""})
    EXPECT_FALSE(window_spec_for(label).has_value()) << label;

  auto main = *window_spec_for("main");
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.transparent);
  EXPECT_TRUE(main.always_on_top);
  EXPECT_FALSE(main.resizable);
  EXPECT_TRUE(main.skip_taskbar);
  EXPECT_EQ(main.page, "index.html?view=live2d");

  // A negative id keeps its sign, which gives the label two hyphens in a row.
  auto note = note_window_spec(-1, {1400, 40});
  EXPECT_EQ(note.label, "note--1");
  EXPECT_EQ(note.page, "index.html#/note?id=-1");
  EXPECT_EQ(note.title, window_title("note", system_ui_language()));
}

}  // namespace
}  // namespace velkora
