#include "windows/placement.h"

#include <gtest/gtest.h>

#include <limits>

#include "windows/window_table.h"

namespace velkora {
namespace {

TEST(Placement, CornersOnCommonMonitors) {
  struct Case {
    Monitor monitor;
    Position main;
    Position upper_right;
  };
  const Case cases[] = {
      {{1920, 1080, 1.0}, {1480, 440}, {1400, 40}},
      {{2560, 1440, 1.5}, {2120, 800}, {2040, 40}},
      {{300, 200, 1.0}, {-140, -440}, {-220, 40}},  // smaller than the window: off the edge
  };
  for (const auto& c : cases) {
    auto main = main_window_position(c.monitor);
    auto upper = upper_right_position(c.monitor);
    EXPECT_EQ(main.x, c.main.x) << c.monitor.width;
    EXPECT_EQ(main.y, c.main.y) << c.monitor.height;
    EXPECT_EQ(upper.x, c.upper_right.x) << c.monitor.width;
    EXPECT_EQ(upper.y, c.upper_right.y) << c.monitor.width;
  }
}

TEST(Placement, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(saturate_to_int(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(saturate_to_int(-1e12), std::numeric_limits<int>::min());
  EXPECT_EQ(saturate_to_int(-440.0), -440);
  auto main = main_window_position({std::numeric_limits<int>::min(), 0, 1.0});
  EXPECT_EQ(main.x, std::numeric_limits<int>::min());
}

TEST(Placement, CentresInLogicalPixels) {
  auto centred = centered_position({1920, 1080, 1.0}, {1000, 800});
  EXPECT_EQ(centred.x, 460);
  EXPECT_EQ(centred.y, 140);
  auto scaled = centered_position({3840, 2160, 2.0}, {1000, 800});
  EXPECT_EQ(scaled.x, 460);
  EXPECT_EQ(scaled.y, 140);
}

TEST(WindowTable, LabelsAndNoteWindows) {
  for (const char* label :
       {"main", "home", "about", "setting", "note", "note-management", "agent"}) {
    auto spec = window_spec_for(label);
    ASSERT_TRUE(spec.has_value()) << label;
    EXPECT_EQ(spec->title, label);
  }
  for (const char* label : {"settings", "Main", "note-7", ""})
    EXPECT_FALSE(window_spec_for(label).has_value()) << label;

  auto main = *window_spec_for("main");
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.transparent);
  EXPECT_TRUE(main.always_on_top);
  EXPECT_FALSE(main.resizable);
  EXPECT_TRUE(main.skip_taskbar);
  EXPECT_EQ(main.page, "index.html?view=live2d");

  auto note = note_window_spec(-1, {1400, 40});
  EXPECT_EQ(note.label, "note--1");
  EXPECT_EQ(note.page, "index.html#/note?id=-1");
  EXPECT_EQ(note.title, "便签");
}

}  // namespace
}  // namespace velkora
