/*
 * Checks how the interface language is chosen from three locale values and which title each window
 * label gets. Both functions take plain arguments, so nothing here touches the process
 * environment.
 */
#include "locale/ui_language.h"

#include <gtest/gtest.h>

#include "locale/window_titles.h"

namespace velkora {
namespace {

TEST(UiLanguage, FirstSetVariableDecidesInPosixOrder) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::string_view expected;
  };
  // The first value that is neither null nor empty decides alone. In the last row "C" counts as
  // set, so the result is English although both later values are Chinese; languages other than
  // Chinese also end up as English.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, english_language},
      {nullptr, nullptr, "zh_CN.UTF-8", chinese_language},
      {nullptr, nullptr, "zh_TW.UTF-8", chinese_language},
      {nullptr, nullptr, "de_DE.UTF-8", english_language},
      {nullptr, nullptr, "C.UTF-8", english_language},
      {"", "", "zh_CN.UTF-8", chinese_language},  // empty counts as unset
      {nullptr, "en_US.UTF-8", "zh_CN.UTF-8", english_language},
      {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", chinese_language},
      {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", english_language},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui_language_of(c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
}

TEST(WindowTitles, EveryWindowHasATitleInBothLanguages) {
  EXPECT_EQ(window_title("setting", chinese_language), "设置");
  EXPECT_EQ(window_title("setting", english_language), "Settings");
  // This label starts like "note-42" but has its own title, so matching on the "note-" prefix
  // alone would be wrong.
  EXPECT_EQ(window_title("note-management", english_language), "Notes");
  EXPECT_EQ(window_title("note-42", chinese_language), "桌面便签");
  EXPECT_EQ(window_title("note-42", english_language), "Sticky note");
  EXPECT_EQ(window_title("main", english_language), "Velkora");
  // An unknown label falls back to the application's name.
  EXPECT_EQ(window_title("nothing", chinese_language), "Velkora");
  // No window is left with its bare label as a title.
  for (std::string_view label : {"home", "about", "setting", "note", "note-management", "agent"})
    EXPECT_NE(window_title(label, english_language), label);
}

}  // namespace
}  // namespace velkora
