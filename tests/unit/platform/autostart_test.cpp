/*
 * Checks the desktop entry that starts the program at login: where it goes, how it is written and
 * removed, and how the executable's path is quoted. The entry's location comes from an environment
 * lookup and the writing tests use a temporary directory, so the user's own autostart entries are
 * left alone.
 */
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "temp_dir.h"

namespace velkora::platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Autostart, EntryFileFollowsXdgConfigHome) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string file;  // empty: must fail
  };
  const Case cases[] = {
      {{{"HOME", "/home/a"}}, "/home/a/.config/autostart/velkora.desktop"},
      {{{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "/c"}}, "/c/autostart/velkora.desktop"},
      {{{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "rel"}},
       "/home/a/.config/autostart/velkora.desktop"},
      {{}, ""},
      {{{"HOME", "rel"}}, ""},
  };
  for (const auto& c : cases) {
    // Looks names up in this row's map and returns null for a missing one, as getenv does.
    auto file = autostart_entry_file([&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    if (c.file.empty()) {
      EXPECT_FALSE(file) << c.env.size();
    } else {
      ASSERT_TRUE(file) << c.file << ": " << file.error();
      EXPECT_EQ(*file, c.file);
    }
  }
}

TEST(Autostart, WritesThenRemovesTheEntry) {
  test::TempDir dir;
  // Neither config nor autostart exists yet, so the first call has to make them.
  const fs::path entry = dir.path() / "config/autostart/velkora.desktop";
  ASSERT_TRUE(set_autostart(entry, true, "/usr/bin/velkora"));
  const std::string text = read(entry);
  // Searching backwards from position 0 can match only at the very start, so nothing may precede
  // the group header.
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nExec=\"/usr/bin/velkora\"\n"), std::string::npos) << text;
  ASSERT_TRUE(set_autostart(entry, true, "/usr/bin/velkora"));  // again: still one entry
  ASSERT_TRUE(set_autostart(entry, false, "/usr/bin/velkora"));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(set_autostart(entry, false, "/usr/bin/velkora")) << "removing a missing entry";
  EXPECT_FALSE(fs::exists(entry.string() + ".partial"));
}

TEST(Autostart, ExecQuotesReservedCharacters) {
  // The literal stands for a path with one dollar sign, one quote and one backslash. The first two
  // end up behind two backslashes each; the lone backslash becomes two by quoting and four by the
  // string rule.
  const std::string text = autostart_entry("/opt/my apps/$v\"e\\lkora");
  // Inside quotes $, " and \ get a backslash; the string value then doubles every backslash.
  EXPECT_NE(text.find("\nExec=\"/opt/my apps/\\\\$v\\\\\"e\\\\\\\\lkora\"\n"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace velkora::platform
