/*
 * Sends one user message to the companion service and extracts the reply text. The stored AI
 * settings are loaded first and joined with the message into a JSON body, which is posted for the
 * page. The answer is then searched for its reply field. A failure at any step returns text meant
 * for the page.
 */
#include "companion/chat.h"

#include <nlohmann/json.hpp>

#include "companion/companion_endpoint.h"
#include "companion/companion_http.h"
#include "database/db/settings_store.h"
#include "util/json_read.h"
#include "util/log.h"

namespace velkora {
namespace {

using boost::asio::awaitable;

constexpr const char* chat_target = "/chat";
constexpr const char* fallback_reply = "抱歉，我无法理解你的问题";

std::string request_body(const std::string& message, const AISettings& ai) {
  nlohmann::ordered_json body;
  body["message"] = message;
  body["platform"] = ai.platform;
  body["model"] = ai.model;
  body["base_url"] = ai.base_url;
  body["api_key"] = ai.api_key;
  body["system_prompt"] = ai.system_prompt;
  return body.dump();
}

}  // namespace

Result<std::string> chat_reply(const std::string& response_text) {
  auto object = json_read::parse_record(response_text, "a ChatResponse object",
                                        {"reply", "content", "message"});
  if (!object) return object.take_error();
  std::optional<std::string> first;
  // The loop goes on after a match so that a later field of the wrong type still fails the whole
  // answer. For {"content":"a","message":"b"} the result is "a"; for {"reply":"","content":"a"} it
  // is the empty string.
  for (std::string_view name : {"reply", "content", "message"}) {
    auto value = json_read::optional_field(*object, name, json_read::string);
    if (!value) return value.take_error();
    if (!first && *value) first = std::move(*value);
  }
  return first.value_or(fallback_reply);
}

awaitable<Result<std::string>> chat(const Database& database, CompanionEndpoint& endpoint,
                                    std::string message, std::string settings_key) {
  log_line("发送消息: " + message);
  auto ai = SettingsStore<AISettings>(database.connection(), settings_key).get();
  if (!ai) {
    const std::string text = "获取AI设置失败: " + ai.error();
    log_line(text);
    co_return fail(text);
  }
  // The read succeeded but nothing is stored under this key, so the page asks the user to
  // configure the AI first.
  if (!*ai) co_return fail("请先在设置中配置AI参数");

  auto body = co_await post_json_for_page(endpoint, chat_target, request_body(message, **ai));
  // This error is already logged and worded for the page, so it is passed on as it is.
  if (!body) co_return body.take_error();
  auto reply = chat_reply(*body);
  if (!reply) co_return fail("Failed to parse response: " + reply.error());
  log_line("Reply from Python: " + *reply);
  co_return std::move(reply).value();
}

}  // namespace velkora
