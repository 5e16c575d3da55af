/*
 * Checks where the program looks for its database, service and logs, given the directory of its
 * executable and an environment lookup. A build tree keeps everything beside the executable; an
 * installed tree uses the XDG directories of the user. The environment is a map passed in by each
 * test, so the real one plays no part.
 */
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "temp_dir.h"

namespace velkora::platform {
namespace {

namespace fs = std::filesystem;

// The lookup holds its own copy of the map, so it does not depend on the caller's staying alive. A
// missing name gives null, as getenv does.
EnvLookup env_of(const std::map<std::string, std::string>& values) {
  return [values](const char* name) -> const char* {
    auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

// <root>/usr/bin beside <root>/usr/lib/velkora/run_server.py, as the package installs them.
fs::path installed_bin(const fs::path& root) {
  fs::create_directories(root / "usr/lib/velkora");
  fs::create_directories(root / "usr/bin");
  // An empty script is enough to make the tree count as installed.
  std::ofstream(root / "usr/lib/velkora/run_server.py") << "";
  return root / "usr/bin";
}

TEST(AppPaths, BuildDirectoryKeepsEverythingBesideTheExecutable) {
  test::TempDir root;
  // A directory named bin without the service under ../lib/velkora is a build directory too.
  for (const fs::path& dir : {root.path() / "build", root.path() / "bin"}) {
    // HOME is set here to show that a build directory ignores it.
    auto paths = resolve_app_paths(dir, env_of({{"HOME", "/home/someone"}}));
    ASSERT_TRUE(paths) << dir;
    EXPECT_FALSE(paths->installed) << dir;
    EXPECT_EQ(paths->database_dir, dir);
    EXPECT_EQ(paths->service_dir, dir / "bin");
    EXPECT_EQ(paths->service_data_dir, dir / "bin");
    EXPECT_EQ(paths->log_dir, dir / "bin");
  }
}

TEST(AppPaths, InstalledUsesTheUsersXdgDirectories) {
  test::TempDir root;
  const fs::path bin = installed_bin(root.path());
  struct Case {
    std::map<std::string, std::string> env;
    fs::path data;
    fs::path state;
  };
  // In the last row HOME is missing, which is fine because both XDG values are absolute. In the
  // third, the empty state value falls back to the default just as the relative data value does.
  const Case cases[] = {
      {{{"HOME", "/home/a"}}, "/home/a/.local/share/velkora", "/home/a/.local/state/velkora"},
      {{{"HOME", "/home/a"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}},
       "/d/velkora",
       "/s/velkora"},
      // Relative XDG values are to be ignored.
      {{{"HOME", "/home/a"}, {"XDG_DATA_HOME", "rel"}, {"XDG_STATE_HOME", ""}},
       "/home/a/.local/share/velkora",
       "/home/a/.local/state/velkora"},
      {{{"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}}, "/d/velkora", "/s/velkora"},
  };
  for (const auto& c : cases) {
    auto paths = resolve_app_paths(bin, env_of(c.env));
    ASSERT_TRUE(paths) << c.data;
    EXPECT_TRUE(paths->installed);
    EXPECT_EQ(paths->database_dir, c.data);
    EXPECT_EQ(paths->service_data_dir, c.data);
    EXPECT_EQ(paths->log_dir, c.state);
    // Paths compare element by element, so a result still holding "bin/.." would not match.
    EXPECT_EQ(paths->service_dir, root.path() / "usr/lib/velkora");
  }
}

TEST(AppPaths, InstalledWithoutAnyHomeFails) {
  test::TempDir root;
  const fs::path bin = installed_bin(root.path());
  // In the third case the data directory is known but the state directory still needs HOME, so the
  // whole lookup fails.
  for (const auto& env :
       {std::map<std::string, std::string>{}, {{"HOME", "relative"}}, {{"XDG_DATA_HOME", "/d"}}}) {
    auto paths = resolve_app_paths(bin, env_of(env));
    ASSERT_FALSE(paths) << env.size();
    EXPECT_NE(paths.error().find("HOME"), std::string::npos) << paths.error();
  }
}

}  // namespace
}  // namespace velkora::platform
