#pragma once
// Window titles in the pages' two languages; the pages retitle their windows when the user
// switches language, these are what a window shows before its page has loaded.

#include <string>
#include <string_view>

namespace velkora {

// The title of window `label` ("setting", "note-management", ...; any "note-<id>" is a note) in
// `language` (chinese_language, else English). Unknown labels get the application's name.
std::string window_title(std::string_view label, std::string_view language);

}  // namespace velkora
