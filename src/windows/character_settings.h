#pragma once
// The character window's desktop settings, kept in the character's settings record: where it was
// put, click-through, and the autostart entry.

#include <optional>
#include <string>

#include "database/db/settings_store.h"
#include "shell/shell.h"

namespace velkora {

struct AppState;

// The place stored after the last drag; none when none is stored or it cannot be read.
std::optional<Position> saved_character_place(const AppState& app);

// Remembers where the user dragged a window to, when it is the character window: stored in the
// character's record with its other members kept. Runs on the async runtime; failures are logged.
void remember_window_place(AppState& app, const std::string& label, Position place);

// Saves a page's character record and returns its row id. The stored place stays (only the
// native side moves the character); once saved, click-through follows the record, and the
// autostart entry is written or removed when that choice changed (a failure there is logged).
Result<std::int64_t> save_character_record(AppState& app,
                                           const SettingsStore<Live2dSettings>& store,
                                           Live2dSettings record);

// Applies the stored record's click-through at start (the autostart entry is left as it is).
void apply_stored_click_through(AppState& app);

}  // namespace velkora
