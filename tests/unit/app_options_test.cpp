/*
 * Checks command-line parsing in both directions: valid options must land in their fields, and
 * malformed ones must make the parse fail.
 */
#include "app_options.h"

#include <gtest/gtest.h>

namespace velkora {
namespace {

TEST(AppOptions, ParsesTheWebShellOptions) {
  auto none = parse_app_options({});
  // ASSERT stops the test here on failure, before the result is dereferenced.
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->web);
  EXPECT_FALSE(none->wayland);

  auto wayland = parse_app_options({"--wayland"});
  ASSERT_TRUE(wayland.ok()) << wayland.error();
  EXPECT_TRUE(wayland->wayland);
  EXPECT_FALSE(wayland->web);

  auto all = parse_app_options({"--web", "--web-port", "8123", "--web-monitor", "2560x1440"});
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_TRUE(all->web);
  EXPECT_EQ(all->web_port, 8123);
  EXPECT_EQ(all->web_monitor.width, 2560);
  EXPECT_EQ(all->web_monitor.height, 1440);
}

TEST(AppOptions, RefusesMalformedOptions) {
  // Covers a missing value, a port past 65535, a negative port, trailing text, incomplete or zero
  // sizes, and an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--web-port"},         {"--web-port", "70000"},   {"--web-port", "-1"},
      {"--web-port", "80x"},  {"--web-monitor", "1920"}, {"--web-monitor", "0x1080"},
      {"--web-monitor", "x"}, {"--frobnicate"},
  };
  for (const auto& args : bad) {
    auto parsed = parse_app_options(args);
    EXPECT_FALSE(parsed.ok()) << args[0] << (args.size() > 1 ? " " + args[1] : "");
  }
}

}  // namespace
}  // namespace velkora
