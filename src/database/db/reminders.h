#pragma once
// Reminder records as pages, the model and storage see them, and their JSON forms. The reminder
// operations themselves are members of Database (database.h) and live in reminders.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

// pending → done (fired, on time or late) or cancelled; only pending ones change or fire.
inline constexpr const char* reminder_pending = "pending";
inline constexpr const char* reminder_done = "done";
inline constexpr const char* reminder_cancelled = "cancelled";

struct Reminder {
  std::int64_t id = 0;
  std::string text;
  std::string due_at;     // UTC, "YYYY-MM-DD HH:MM:SS"
  std::string time_zone;  // where it was set: "Asia/Shanghai", or an offset "+08:00"
  std::string status;     // reminder_pending, reminder_done or reminder_cancelled
  bool late = false;      // fired after the app had been closed at its time
  std::string created_at;
  std::optional<std::string> fired_at;
};

struct ReminderCreate {
  std::string text;
  std::string due_at;
  std::string time_zone;
};

// The members to change; a member left empty keeps its stored value.
struct ReminderUpdate {
  std::optional<std::string> text;
  std::optional<std::string> due_at;
  std::optional<std::string> time_zone;
};

// The reminder as an object: id, text, due_at, due_local (this machine's local time with its
// offset), time_zone, status, late, created_at, fired_at (null until fired).
nlohmann::ordered_json to_json(const Reminder& reminder);
nlohmann::ordered_json to_json(const std::vector<Reminder>& reminders);

}  // namespace velkora
