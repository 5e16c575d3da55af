#pragma once
// Strict readers of reminder arguments, shared by the pages' commands and the model's tools.

#include <cstddef>

#include <nlohmann/json.hpp>

#include "database/db/reminders.h"
#include "reminders/reminder_time.h"
#include "util/result.h"

namespace velkora {

inline constexpr std::size_t max_reminder_text_bytes = 1000;
inline constexpr std::size_t max_time_zone_bytes = 64;

// A reminder's text: a string of 1 to max_reminder_text_bytes bytes, not only white space.
Result<std::string> read_reminder_text(const nlohmann::json& value);

// A reminder's time (parse_when's forms), later than `now`; as the store keeps it (utc_text).
Result<std::string> read_future_time(const nlohmann::json& value, UnixSeconds now);

// A time-zone name: a string of 1 to max_time_zone_bytes bytes.
Result<std::string> read_time_zone(const nlohmann::json& value);

// The error for an id that names no pending reminder.
std::string no_pending_reminder(std::int64_t id);

// Reads {text, when, time_zone?}; a missing zone is this machine's (local_zone_name()).
Result<ReminderCreate> reminder_create_from_json(const nlohmann::json& value, UnixSeconds now);

// Reads {text?, when?, time_zone?}, each optional (null counts as not given).
Result<ReminderUpdate> reminder_update_from_json(const nlohmann::json& value, UnixSeconds now);

}  // namespace velkora
