/*
 * Reads and writes the stored Live2dSettings record and applies its effects on click-through and
 * autostart. The record has two writers: remember_window_place() changes just the place, and
 * save_character_record() changes everything but the place. Each therefore reads the stored record
 * first and carries over the part it does not own.
 */
#include "windows/character_settings.h"

#include <cstdlib>

#include <boost/asio/post.hpp>

#include "app_state.h"
#include "database/database_access.h"
#include "platform/autostart.h"
#include "platform/executable_path.h"
#include "util/log.h"
#include "windows/click_through.h"
#include "windows/window_table.h"

namespace velkora {
namespace {

// Folds an unavailable database, a failed read and an absent record into none, for callers that
// just go without.
std::optional<Live2dSettings> stored_record(const AppState& app) {
  auto db = app_database(app);
  if (!db) return std::nullopt;
  auto record = settings_store<Live2dSettings>(**db).get();
  if (!record) return std::nullopt;
  return *record;
}

// A failed read ends here, so an unreadable record is not overwritten with defaults merely because
// the window moved. An absent record does start from defaults.
Result<void> store_place(const AppState& app, Position place) {
  auto db = app_database(app);
  if (!db) return db.take_error();
  const auto store = settings_store<Live2dSettings>(**db);
  auto stored = store.get();
  if (!stored) return stored.take_error();
  Live2dSettings record = stored->value_or(Live2dSettings{});
  record.character_place = CharacterPlace{place.x, place.y};
  auto saved = store.save(record);
  if (!saved) return saved.take_error();
  return {};
}

Result<void> write_autostart(bool enabled) {
  auto entry = platform::autostart_entry_file([](const char* name) { return std::getenv(name); });
  if (!entry) return entry.take_error();
  auto executable = platform::executable_path();
  if (!executable) return executable.take_error();
  return platform::set_autostart(*entry, enabled, *executable);
}

}  // namespace

std::optional<Position> saved_character_place(const AppState& app) {
  auto record = stored_record(app);
  if (!record || !record->character_place) return std::nullopt;
  return Position{record->character_place->x, record->character_place->y};
}

// Windows other than the main one are ignored. The database work is posted to app.runtime, so a
// failure can only be logged; `app` is held by reference and must outlive the posted task, while
// `place` is copied.
void remember_window_place(AppState& app, const std::string& label, Position place) {
  if (label != main_window_label) return;
  boost::asio::post(app.runtime, [&app, place] {
    const std::string where = std::to_string(place.x) + ", " + std::to_string(place.y);
    if (auto stored = store_place(app, place); !stored)
      log_error_line("Cannot remember the character's place: " + stored.error());
    else
      log_line("Character place remembered: (" + where + ")");
  });
}

Result<std::int64_t> save_character_record(AppState& app,
                                           const SettingsStore<Live2dSettings>& store,
                                           Live2dSettings record) {
  // A stored record that no longer reads is replaced like any other, as saves always did.
  auto stored = store.get();
  const Live2dSettings previous = stored && *stored ? **stored : Live2dSettings{};
  // Whatever place the caller passed is dropped for the stored one, or a settings save could undo
  // a place remembered meanwhile.
  record.character_place = previous.character_place;
  // Saved before anything is applied: if this fails, click-through and autostart stay as they
  // were.
  auto id = store.save(record);
  if (!id) return id;
  app.click_through->set_enabled(app.shell, record.click_through);
  // The autostart entry is touched only when the setting changes from the previous record, or from
  // the defaults if none could be read. A failure here is logged and the save still counts as
  // done.
  if (record.start_with_desktop != previous.start_with_desktop) {
    if (auto written = write_autostart(record.start_with_desktop); !written)
      log_error_line("Cannot update the autostart entry: " + written.error());
  }
  return id;
}

// Leaves click-through as it is when no record can be read.
void apply_stored_click_through(AppState& app) {
  if (auto record = stored_record(app))
    app.click_through->set_enabled(app.shell, record->click_through);
}

}  // namespace velkora
