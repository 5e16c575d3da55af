#pragma once
// Decoding of one desktop page's command message: {"cmd": "<name>", "args": {…}}.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora::gtk {

struct PageCall {
  std::string command;
  nlohmann::json args;
};

// Decodes `text` (the message as JSON); fails with the text the page is answered with.
Result<PageCall> decode_page_call(std::string_view text);

}  // namespace velkora::gtk
