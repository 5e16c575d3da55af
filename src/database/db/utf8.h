#pragma once
// UTF-8 checking for text read back from the database (JSON output accepts nothing else), and
// cutting text short without splitting a character.

#include <string_view>

namespace velkora {

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The longest start of `text` of at most `max_bytes` bytes that ends between two characters.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace velkora
