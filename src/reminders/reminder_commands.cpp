/*
 * Turns reminder commands into database calls and their outcomes into JSON results. Arguments are
 * read and checked before the database is asked for, so malformed input fails without reaching it.
 * The handlers that change something announce it only after the database has reported success, so
 * a failed command causes no refresh. Each failing step returns its own error at once.
 */
#include "reminders/reminder_commands.h"

#include "app_state.h"
#include "database/database_access.h"
#include "reminders/reminder_alert.h"
#include "reminders/reminder_input.h"

namespace velkora {
namespace {

using nlohmann::ordered_json;

// How many reminders the list shows: every pending one a person keeps, and the recent past.
constexpr std::int64_t listed_reminders = 500;

}  // namespace

CommandResult list_reminders_command(const CommandContext& ctx) {
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto reminders = (*db)->list_reminders(listed_reminders, false);
  if (!reminders) return reminders.take_error();
  return to_json(*reminders);
}

CommandResult add_reminder_command(const CommandContext& ctx) {
  // One clock reading is captured by the reader below, so the check for a future time compares
  // against a single moment.
  const UnixSeconds now = unix_now();
  auto reminder = ctx.args.get(
      "reminder", [now](const nlohmann::json& v) { return reminder_create_from_json(v, now); });
  if (!reminder) return reminder.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto id = (*db)->add_reminder(*reminder);
  if (!id) return id.take_error();
  announce_reminders_changed(ctx.app);
  return ordered_json(*id);
}

CommandResult update_reminder_command(const CommandContext& ctx) {
  const UnixSeconds now = unix_now();
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  auto changes = ctx.args.get(
      "reminder", [now](const nlohmann::json& v) { return reminder_update_from_json(v, now); });
  if (!changes) return changes.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto changed = (*db)->update_reminder(*id, *changes);
  if (!changed) return changed.take_error();
  // A database error has already been returned above; false means that no pending reminder has
  // this id. Nothing was changed then, so nothing is announced.
  if (!*changed) return fail(no_pending_reminder(*id));
  announce_reminders_changed(ctx.app);
  return ordered_json(nullptr);
}

CommandResult cancel_reminder_command(const CommandContext& ctx) {
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto cancelled = (*db)->cancel_reminder(*id);
  if (!cancelled) return cancelled.take_error();
  if (!*cancelled) return fail(no_pending_reminder(*id));
  announce_reminders_changed(ctx.app);
  return ordered_json(nullptr);
}

}  // namespace velkora
