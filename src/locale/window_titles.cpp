/*
 * Scans a fixed table from the top, and the first row that matches the label supplies the title.
 */
#include "locale/window_titles.h"

#include <array>

#include "locale/ui_language.h"

namespace velkora {
namespace {

struct Title {
  std::string_view label;
  std::string_view chinese;
  std::string_view english;
};

// Order matters: "note-management" also begins with "note-", so its own row must stay above that
// one.
constexpr std::array<Title, 8> titles{{
    {"main", "Velkora", "Velkora"},
    {"home", "Velkora", "Velkora"},
    {"about", "关于 Velkora", "About Velkora"},
    {"setting", "设置", "Settings"},
    {"note", "桌面便签", "Sticky note"},
    {"note-management", "便签管理", "Notes"},
    {"agent", "AI会话", "AI chat"},
    {"note-", "桌面便签", "Sticky note"},
}};

}  // namespace

std::string window_title(std::string_view label, std::string_view language) {
  const bool chinese = language == chinese_language;
  for (const Title& title : titles) {
    // A row ending in a dash matches as a prefix, so "note-7" gets "Sticky note"; other rows need
    // the whole label.
    const bool match =
        title.label.ends_with('-') ? label.starts_with(title.label) : label == title.label;
    if (match) return std::string(chinese ? title.chinese : title.english);
  }
  return "Velkora";
}

}  // namespace velkora
