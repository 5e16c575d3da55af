#pragma once
// Pushing settings records to the companion service's "/set_setting", one record per request.

#include <string>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora {

class Database;
class CompanionEndpoint;

// Posts {key, value} unchanged and returns the service's answer as {"data", "message",
// "success"}; fails with the text the page shows ("Failed to send request: ...", "Server returned
// error: ...", "Failed to parse response: ...").
boost::asio::awaitable<Result<nlohmann::ordered_json>> set_setting(CompanionEndpoint& endpoint,
                                                                   std::string key,
                                                                   std::string value);

// Posts the stored AI, account, Live2D and voice settings, in that order, skipping those not
// stored; stops at the first failure, whose text it returns. Reads the storage one record at a
// time and never holds it across a request. Logs each step with secrets masked.
boost::asio::awaitable<Result<void>> sync_all_settings(const Database& database,
                                                       CompanionEndpoint& endpoint);

// `record` as compact JSON text with the values of "api_key", "stt_api_key" and "password"
// masked, for the log.
std::string masked_for_log(nlohmann::json record);

}  // namespace velkora
