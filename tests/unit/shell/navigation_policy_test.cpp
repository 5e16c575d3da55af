#include "shell/gtk/navigation_policy.h"

#include <gtest/gtest.h>

namespace velkora::gtk {
namespace {

constexpr std::string_view origin = "velkora://app";

TEST(NavigationPolicy, DecidesEveryKindOfNavigation) {
  struct Case {
    std::string_view uri;
    bool new_window;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      // The application's own pages stay in the web view.
      {"velkora://app/main/index.html?view=live2d", false, NavigationVerdict::allow},
      {"velkora://app/note-7/index.html#/note?id=7", false, NavigationVerdict::allow},
      {"velkora://app", false, NavigationVerdict::allow},
      {"about:blank", false, NavigationVerdict::allow},
      {"blob:velkora://app/0b4c1e2a-7d3f-4c55-9e0a-2f1d6c9b8a77", false, NavigationVerdict::allow},
      // Nothing else is ever shown inside it.
      {"https://example.com/", false, NavigationVerdict::block},
      {"http://127.0.0.1:8888/", false, NavigationVerdict::block},
      {"file:///etc/passwd", false, NavigationVerdict::block},
      {"velkora://app.example.com/", false, NavigationVerdict::block},
      {"velkora://app@example.com/", false, NavigationVerdict::block},
      {"velkora://other/index.html", false, NavigationVerdict::block},
      {"javascript:alert(1)", false, NavigationVerdict::block},
      {"", false, NavigationVerdict::block},
      {"blob:https://example.com/0b4c1e2a", false, NavigationVerdict::block},
      {"blob:velkora://app.example.com/0b4c1e2a", false, NavigationVerdict::block},
      {"blob:blob:https://example.com/0b4c1e2a", false, NavigationVerdict::block},
      // A new window (target, Ctrl or Shift) to a web, mail or phone address opens outside.
      {"https://example.com/", true, NavigationVerdict::open_externally},
      {"HTTP://example.com/", true, NavigationVerdict::open_externally},
      {"mailto:someone@example.com", true, NavigationVerdict::open_externally},
      {"tel:+4912345", true, NavigationVerdict::open_externally},
      // Any other new window is refused: the core alone makes windows.
      {"velkora://app/main/index.html", true, NavigationVerdict::block},
      {"file:///etc/passwd", true, NavigationVerdict::block},
      {"ftp://example.com/", true, NavigationVerdict::block},
      {"httpsx://example.com/", true, NavigationVerdict::block},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge_navigation(c.uri, c.new_window, origin), c.verdict)
        << c.uri << (c.new_window ? " (new window)" : "");
  }
}

}  // namespace
}  // namespace velkora::gtk
