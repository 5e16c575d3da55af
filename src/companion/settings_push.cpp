/*
 * Sends settings to the companion service by two paths that share one request body.
 * sync_all_settings runs sync_record for one record type after another: read from the storage,
 * turn into JSON text, log masked, post, check the status. set_setting posts one pair given by its
 * caller, then checks and reorders the service's answer. Failures travel back as error text in a
 * Result.
 */
#include "companion/settings_push.h"

#include <array>
#include <string_view>

#include "companion/companion_endpoint.h"
#include "companion/companion_http.h"
#include "database/db/settings_store.h"
#include "util/json_read.h"
#include "util/log.h"

namespace velkora {
namespace {

using boost::asio::awaitable;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* set_setting_target = "/set_setting";
constexpr std::string_view secret_mask = "******";

// The value goes as a string, so a record from sync_record is JSON text inside JSON and is escaped
// a second time by dump.
std::string request_body(const std::string& key, const std::string& value) {
  ordered_json body;
  body["key"] = key;
  body["value"] = value;
  return body.dump();
}

// The service's ResultResponse: "success", "message" and "data" must all be there.
Result<ordered_json> read_result_response(const std::string& body) {
  auto object =
      json_read::parse_record(body, "a ResultResponse object", {"success", "message", "data"});
  if (!object) return object.take_error();
  auto success = json_read::field(*object, "success", json_read::boolean);
  if (!success) return success.take_error();
  auto message = json_read::field(*object, "message", json_read::string);
  if (!message) return message.take_error();
  // Only looked up, not read as a type: this check accepts any JSON value, null included.
  auto data = object->find("data");
  if (data == object->end()) return fail("missing field `data`");
  ordered_json answer;  // in ascending key order, as the page gets it
  answer["data"] = ordered_json(*data);
  answer["message"] = *message;
  answer["success"] = *success;
  return answer;
}

// Pushes the record stored under R's key, if any. The error is the step's own text.
template <class R>
awaitable<Result<void>> sync_record(const Database& database, CompanionEndpoint& endpoint) {
  const std::string key(settings_key<R>);
  auto stored = settings_store<R>(database).get();  // holds the storage for this read only
  if (!stored) {
    const std::string text = "获取配置 " + key + " 失败: " + stored.error();
    log_line(text);
    co_return fail(text);
  }
  // A record that was not stored counts as success, so sync_all_settings goes on to the next one.
  if (!*stored) {
    log_line("配置 " + key + " 不存在，跳过");
    co_return Result<void>();
  }

  const json record(to_json(**stored));  // members in ascending key order
  std::string value;
  try {
    // dump throws on text that is not valid UTF-8; caught here, that becomes an ordinary failure
    // of the step.
    value = record.dump();
  } catch (const json::exception& e) {
    co_return fail("序列化配置失败: " + std::string(e.what()));
  }
  log_line("同步配置: " + key + " = " + masked_for_log(record));

  auto response = co_await post_json(endpoint, set_setting_target, request_body(key, value));
  if (!response) {
    const std::string text = "同步配置 " + key + " 请求失败: " + response.error();
    log_line(text);
    co_return fail(text);
  }
  if (!response->success()) {
    const std::string body = co_await response->read_error_body();
    const std::string text = "同步配置 " + key + " 失败: " + response->status_line() + " - " + body;
    log_line(text);
    co_return fail(text);
  }
  log_line("配置 " + key + " 同步成功");
  co_return Result<void>();
}

}  // namespace

// Masks its own copy, so the caller's record keeps its values. Anything but an empty string is
// masked, numbers and null included. A new secret member needs its name in this list.
std::string masked_for_log(json record) {
  for (const char* secret : {"api_key", "stt_api_key", "password"}) {
    auto member = record.find(secret);
    if (member != record.end() &&
        !(member->is_string() && member->get_ref<const std::string&>().empty()))
      *member = secret_mask;  // an empty value tells nothing, and shows that none is set
  }
  // Invalid UTF-8 is replaced, where a plain dump would throw and a log line would end the caller.
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

awaitable<Result<ordered_json>> set_setting(CompanionEndpoint& endpoint, std::string key,
                                            std::string value) {
  log_line("设置配置项: " + key);
  auto body = co_await post_json_for_page(endpoint, set_setting_target, request_body(key, value));
  if (!body) co_return body.take_error();
  auto answer = read_result_response(*body);
  if (!answer) co_return fail("Failed to parse response: " + answer.error());
  co_return std::move(answer).value();
}

awaitable<Result<void>> sync_all_settings(const Database& database, CompanionEndpoint& endpoint) {
  log_line("开始同步所有配置到 Python 服务");
  // One at a time, in this order; records posted before a failure are not taken back.
  for (auto* step : {&sync_record<AISettings>, &sync_record<AccountSettings>,
                     &sync_record<Live2dSettings>, &sync_record<VoiceSettings>}) {
    auto synced = co_await step(database, endpoint);
    if (!synced) co_return synced;
  }
  log_line("所有配置同步完成");
  co_return Result<void>();
}

}  // namespace velkora
