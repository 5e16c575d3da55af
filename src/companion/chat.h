#pragma once
// The one-shot chat request: the user's message with the stored AI settings, posted to the
// companion service's "/chat".

#include <string>

#include <boost/asio/awaitable.hpp>

#include "util/result.h"

namespace velkora {

class Database;
class CompanionEndpoint;

// Sends `message` with the AISettings stored under `settings_key` and returns the reply text, or
// the error text the page shows. The API key goes to the service only and is never logged.
boost::asio::awaitable<Result<std::string>> chat(const Database& database,
                                                 CompanionEndpoint& endpoint, std::string message,
                                                 std::string settings_key);

// The reply in the service's ChatResponse text: the first present of "reply", "content" and
// "message" (an empty string counts), or "抱歉，我无法理解你的问题" when none is. Fails with the
// parser's reason when the text is not such an object.
Result<std::string> chat_reply(const std::string& response_text);

}  // namespace velkora
