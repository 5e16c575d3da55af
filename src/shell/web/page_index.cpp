#include "shell/web/page_index.h"

namespace velkora::web {
namespace {

std::string escape_html(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string page_index_html(const WebWindows& windows) {
  std::string html =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Velkora</title><link "
      "rel=\"icon\" href=\"data:,\">"
      "<style>body{font:15px system-ui,sans-serif;margin:2rem;color:#1f2d2b}"
      "a{color:#13837a}li{margin:.3rem 0}.hidden{color:#8a9593}</style></head><body>"
      "<h1>Velkora windows</h1><ul>";
  for (const auto& [label, window] : windows.all()) {
    html += "<li><a href=\"" + escape_html(WebWindows::page_url(window)) + "\">" +
            escape_html(label) + "</a>";
    if (!window.visible) html += " <span class=\"hidden\">(hidden)</span>";
    html += "</li>";
  }
  html += "</ul></body></html>";
  return html;
}

}  // namespace velkora::web
