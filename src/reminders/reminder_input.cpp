/*
 * Validates reminder JSON and converts it into the values handed to the database. The two object
 * readers pass the single-value readers to json_read's field helpers and stop at the first field
 * that fails, so a caller gets one error and never a half-filled result. Times arrive as written
 * text, are compared with the caller's clock reading and leave as UTC text.
 */
#include "reminders/reminder_input.h"

#include <algorithm>

#include "util/json_read.h"

namespace velkora {
namespace {

// Also true for an empty string, since all_of holds on an empty range.
bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

Result<std::string> read_reminder_text(const nlohmann::json& value) {
  auto text = json_read::string_up_to(max_reminder_text_bytes)(value);
  if (text && is_blank(*text)) return fail("an empty text, expected what to remind of");
  return text;
}

Result<std::string> read_future_time(const nlohmann::json& value, UnixSeconds now) {
  auto text = json_read::string_up_to(64)(value);
  if (!text) return text.take_error();
  auto when = parse_when(*text);
  if (!when) return when.take_error();
  // A time equal to now is refused too: with now = 1000, 1000 fails and 1001 passes.
  if (*when <= now)
    return fail("提醒时间已经过去：" + local_text(*when) + " 早于现在 " + local_text(now));
  // The written offset is gone from here on: 2025-06-01T18:30+08:00 is returned as "2025-06-01
  // 10:30:00".
  return utc_text(*when);
}

Result<std::string> read_time_zone(const nlohmann::json& value) {
  auto zone = json_read::string_up_to(max_time_zone_bytes)(value);
  if (zone && zone->empty()) return fail("an empty time zone");
  return zone;
}

std::string no_pending_reminder(std::int64_t id) {
  return "没有 id 为 " + std::to_string(id) + " 的待提醒事项";
}

Result<ReminderCreate> reminder_create_from_json(const nlohmann::json& value, UnixSeconds now) {
  if (auto object = json_read::expect_object(value, "a reminder object"); !object)
    return object.take_error();
  auto text = json_read::field(value, "text", read_reminder_text);
  if (!text) return text.take_error();
  auto due_at = json_read::field(
      value, "when", [now](const nlohmann::json& v) { return read_future_time(v, now); });
  if (!due_at) return due_at.take_error();
  auto zone = json_read::optional_field(value, "time_zone", read_time_zone);
  if (!zone) return zone.take_error();
  return ReminderCreate{std::move(*text), std::move(*due_at), zone->value_or(local_zone_name())};
}

Result<ReminderUpdate> reminder_update_from_json(const nlohmann::json& value, UnixSeconds now) {
  if (auto object = json_read::expect_object(value, "an object of reminder changes"); !object)
    return object.take_error();
  auto text = json_read::optional_field(value, "text", read_reminder_text);
  if (!text) return text.take_error();
  auto due_at = json_read::optional_field(
      value, "when", [now](const nlohmann::json& v) { return read_future_time(v, now); });
  if (!due_at) return due_at.take_error();
  auto zone = json_read::optional_field(value, "time_zone", read_time_zone);
  if (!zone) return zone.take_error();
  // Unlike on creation, a missing zone stays empty instead of becoming this machine's, so a change
  // of the text alone carries no zone.
  return ReminderUpdate{std::move(*text), std::move(*due_at), std::move(*zone)};
}

}  // namespace velkora
