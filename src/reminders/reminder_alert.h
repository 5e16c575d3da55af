#pragma once
// What happens when a reminder fires: the character says it (an event to the character window for
// the bubble, the service asked to speak it), a desktop notification appears where the desktop
// has a notification service, and every page hears that the reminders changed.

#include "database/db/reminders.h"

namespace velkora {

struct AppState;

inline constexpr const char* reminder_event_type = "reminder";
inline constexpr const char* reminders_changed_event = "reminders-changed";
inline constexpr const char* notes_changed_event = "notes-changed";

// Called by the reminder clock, from the runtime; returns without waiting for any of it.
void alert_reminder(AppState& app, const Reminder& reminder, bool late);

// Tells every page that the stored notes or reminders changed (`event`: one of the two above).
void announce_store_change(AppState& app, const char* event);

// The stored reminders changed: the clock looks again for the soonest one, and the pages hear it.
void announce_reminders_changed(AppState& app);

}  // namespace velkora
