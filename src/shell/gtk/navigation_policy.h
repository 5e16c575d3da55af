#pragma once
// Which navigations a web view may make. The application's own pages stay inside it; nothing
// else is ever shown there. A link meant for a new window (its target, or Ctrl or Shift held) to
// a web, mail or phone address goes to the system's default handler instead.

#include <string_view>

namespace velkora::gtk {

enum class NavigationVerdict { allow, open_externally, block };

// `own_origin` is where the application's pages live (e.g. "velkora://app").
NavigationVerdict judge_navigation(std::string_view uri, bool wants_new_window,
                                   std::string_view own_origin);

}  // namespace velkora::gtk
