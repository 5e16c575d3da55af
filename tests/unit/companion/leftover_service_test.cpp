/*
 * Checks when a process's argument list counts as this installation's own service: both the script
 * path and the data directory have to match.
 */
#include "companion/leftover_service.h"

#include <gtest/gtest.h>

namespace velkora {
namespace {

TEST(RunsOurService, NeedsOurServiceFileAndOurDataDirectory) {
  const ServiceIdentity ours{"/opt/app/bin/run_server.py", "/home/ann/.local/share/velkora"};
  // The two accepted rows differ in interpreter path and port, so neither matters. One refused row
  // ends right after --data-dir and the last is empty: the check may not read past the end of the
  // list.
  const struct {
    std::vector<std::string> arguments;
    bool expected;
  } cases[] = {
      {{"python3", "/opt/app/bin/run_server.py", "--port", "9000", "--data-dir",
        "/home/ann/.local/share/velkora"},
       true},
      {{"/usr/bin/python3", "/opt/app/bin/run_server.py", "--port", "1", "--data-dir",
        "/home/ann/.local/share/velkora"},
       true},
      {{"python3", "/opt/other/bin/run_server.py", "--port", "9000", "--data-dir",
        "/home/ann/.local/share/velkora"},
       false},
      {{"python3", "/opt/app/bin/run_server.py", "--port", "9000", "--data-dir", "/tmp/elsewhere"},
       false},
      {{"python3", "/opt/app/bin/run_server.py", "--port", "9000", "--data-dir"}, false},
      {{"python3", "/opt/app/bin/run_server.py", "--port", "9000"}, false},
      {{"sleep", "600"}, false},
      {{}, false},
  };
  for (const auto& [arguments, expected] : cases) {
    std::string line;
    // Joined only to name the case when the comparison fails.
    for (const auto& argument : arguments) line += argument + " ";
    EXPECT_EQ(runs_our_service(arguments, ours), expected) << line;
  }
}

}  // namespace
}  // namespace velkora
