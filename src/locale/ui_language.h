#pragma once
// The language of the pages and window titles, from the user's locale.

#include <string_view>

namespace velkora {

inline constexpr std::string_view chinese_language = "zh-CN";
inline constexpr std::string_view english_language = "en";

// POSIX order: the first non-empty of LC_ALL, LC_MESSAGES and LANG decides; a value starting
// with "zh" means Chinese, anything else (or nothing at all) English. Null pointers count as unset.
std::string_view ui_language_of(const char* lc_all, const char* lc_messages, const char* lang);

// ui_language_of() for this process's environment.
std::string_view system_ui_language();

}  // namespace velkora
