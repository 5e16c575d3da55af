#pragma once
// UTF-8 checking for text read back from the database; JSON output accepts nothing else.

#include <string_view>

namespace velkora {

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace velkora
