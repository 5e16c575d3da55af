#include "shell/gtk/navigation_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace velkora::gtk {
namespace {

std::string lower_scheme(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

bool is_own_page(std::string_view uri, std::string_view own_origin) {
  if (uri == "about:blank") return true;  // the empty document frames start with
  // Data a page made itself (an export it hands out as a download) carries the page's origin.
  if (uri.starts_with("blob:")) uri.remove_prefix(5);
  if (!uri.starts_with(own_origin)) return false;
  // "velkora://app.evil" or "velkora://app@host" must not pass as the origin itself.
  const std::string_view rest = uri.substr(own_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

NavigationVerdict judge_navigation(std::string_view uri, bool wants_new_window,
                                   std::string_view own_origin) {
  if (wants_new_window) {
    constexpr std::array<std::string_view, 4> external{"http", "https", "mailto", "tel"};
    const std::string scheme = lower_scheme(uri);
    if (std::find(external.begin(), external.end(), scheme) != external.end())
      return NavigationVerdict::open_externally;
    return NavigationVerdict::block;  // windows are made by the core alone
  }
  return is_own_page(uri, own_origin) ? NavigationVerdict::allow : NavigationVerdict::block;
}

}  // namespace velkora::gtk
