/*
 * Backs the model's reminder tools with the application's database. A call passes through its
 * arguments first, then the database, and the first step that fails ends it with that step's
 * error, so a bad argument never reaches storage. Setting and cancelling announce the change once
 * it is stored, while listing only reads. Each success is returned as a small ordered JSON object.
 */
#include "assistant_tools/reminder_tools.h"

#include "app_state.h"
#include "database/database_access.h"
#include "reminders/reminder_alert.h"
#include "reminders/reminder_input.h"

namespace velkora {
namespace {

using nlohmann::ordered_json;

constexpr std::int64_t listed_reminders = 50;

}  // namespace

CommandResult set_reminder_tool(const CommandContext& ctx) {
  const UnixSeconds now = unix_now();
  // The clock is read once and captured, so the time is judged against a single instant. The
  // reader hands back UTC text, which is stored as it is.
  auto due_at =
      ctx.args.get("when", [now](const nlohmann::json& v) { return read_future_time(v, now); });
  if (!due_at) return due_at.take_error();
  auto text = ctx.args.get("text", read_reminder_text);
  if (!text) return text.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  const std::string zone = local_zone_name();
  auto id = (*db)->add_reminder({*text, *due_at, zone});
  if (!id) return id.take_error();
  announce_reminders_changed(ctx.app);
  // The answer shows local time. Should the stored text not parse back, it is returned unchanged,
  // because the reminder already exists by now and the call must not fail.
  auto due = parse_utc_text(*due_at);
  return ordered_json{
      {"reminder_id", *id}, {"due_local", due ? local_text(*due) : *due_at}, {"time_zone", zone}};
}

CommandResult list_reminders_tool(const CommandContext& ctx) {
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto reminders = (*db)->list_reminders(listed_reminders, true);
  if (!reminders) return reminders.take_error();
  auto list = ordered_json::array();
  for (const Reminder& reminder : *reminders) {
    // Reading a key through a const JSON object requires that the key exists, so to_json must keep
    // writing "due_local".
    const auto record = to_json(reminder);
    list.push_back({{"id", reminder.id},
                    {"text", reminder.text},
                    {"due_local", record["due_local"]},
                    {"time_zone", reminder.time_zone}});
  }
  return ordered_json{{"reminders", std::move(list)}};
}

CommandResult cancel_reminder_tool(const CommandContext& ctx) {
  auto id = ctx.args.int64("reminder_id");
  if (!id) return id.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto cancelled = (*db)->cancel_reminder(*id);
  if (!cancelled) return cancelled.take_error();
  // A successful query that cancelled nothing is still a failure for the model, and no change is
  // announced.
  if (!*cancelled) return fail(no_pending_reminder(*id));
  announce_reminders_changed(ctx.app);
  return ordered_json{{"reminder_id", *id}, {"status", "cancelled"}};
}

}  // namespace velkora
