/*
 * Picks the first locale variable with text and reduces it to one of two constant tags.
 */
#include "locale/ui_language.h"

#include <cstdlib>

namespace velkora {

std::string_view ui_language_of(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // LC_ALL=C with LANG=zh_CN.UTF-8 gives English: the loop returns at the first value set.
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).starts_with("zh") ? chinese_language : english_language;
  }
  return english_language;
}

std::string_view system_ui_language() {
  return ui_language_of(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace velkora
