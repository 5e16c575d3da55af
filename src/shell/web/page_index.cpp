/*
 * Builds the start page as one HTML string, in Chinese or English by the system's UI language, by
 * walking the windows and escaping each address and title on the way in.
 */
#include "shell/web/page_index.h"

#include "locale/ui_language.h"

namespace velkora::web {
namespace {

// Works in a single pass into a new string, so the "&" of an entity it has just added is not
// escaped again: "a<b" becomes "a&lt;b". Replacing quotes lets the result stand inside a
// double-quoted attribute.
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
  const bool chinese = system_ui_language() == chinese_language;
  std::string html =
      std::string("<!doctype html><html lang=\"") + (chinese ? "zh-CN" : "en") +
      "\"><head><meta charset=\"utf-8\"><title>Velkora</title><link "
      "rel=\"icon\" href=\"data:,\">"
      "<style>body{font:15px system-ui,sans-serif;margin:3rem auto;max-width:36rem;"
      "color:#1f2d2b}h1{color:#0ea8a3;margin-bottom:.2rem}p{color:#5b6b68}"
      "a{color:#13837a}li{margin:.4rem 0}.hidden{color:#8a9593}</style></head><body>"
      "<h1>Velkora</h1><p>" +
      (chinese ? "桌面 AI 伙伴。打开一个窗口：" : "Your desktop AI companion. Open a window:") +
      "</p><ul>";
  for (const auto& [label, window] : windows.all()) {
    html += "<li><a href=\"" + escape_html(WebWindows::page_url(window)) + "\">" +
            escape_html(window.spec.title) + "</a>";
    // A hidden window keeps its link and just gets a note beside it.
    if (!window.visible)
      html += std::string(" <span class=\"hidden\">") + (chinese ? "（已隐藏）" : "(hidden)") +
              "</span>";
    html += "</li>";
  }
  html += "</ul></body></html>";
  return html;
}

}  // namespace velkora::web
