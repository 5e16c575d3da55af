#include "database/settings_commands.h"

#include "database/database_access.h"
#include "database/db/settings_store.h"
#include "windows/character_settings.h"

namespace velkora {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Runs `action` with the store for `key`'s record type.
template <class Action>
CommandResult with_store(const CommandContext& ctx, const std::string& key, Action action) {
  auto db = app_database(ctx.app);
  if (!db) return db.take_error();
  auto result = visit_settings_type(key, [&]<class R>(std::type_identity<R>) -> CommandResult {
    return action(SettingsStore<R>((*db)->connection(), key));
  });
  if (!result) return fail("Unknown settings type");
  return std::move(*result);
}

// Converts `settings` to the store's record and saves it; nothing is written when it does not
// convert. The character's record then takes effect on the desktop.
template <class R>
Result<std::int64_t> save_json(AppState& app, const SettingsStore<R>& store, const json& settings) {
  auto record = settings_from_json<R>(settings);
  if (!record) return record.take_error();
  if constexpr (std::is_same_v<R, Live2dSettings>)
    return save_character_record(app, store, std::move(record).value());
  else
    return store.save(*record);
}

}  // namespace

CommandResult get_settings_command(const CommandContext& ctx) {
  auto key = ctx.args.string("key");
  if (!key) return key.take_error();
  return with_store(ctx, *key, [](const auto& store) -> CommandResult {
    auto record = store.get();
    if (!record) return record.take_error();
    if (!*record) return ordered_json(nullptr);
    return to_json(**record);
  });
}

CommandResult save_settings_command(const CommandContext& ctx) {
  auto key = ctx.args.string("key");
  if (!key) return key.take_error();
  auto settings = ctx.args.any("settings");
  if (!settings) return settings.take_error();
  return with_store(ctx, *key, [&](const auto& store) -> CommandResult {
    auto id = save_json(ctx.app, store, *settings);
    if (!id) return id.take_error();
    return ordered_json(*id);
  });
}

CommandResult update_settings_command(const CommandContext& ctx) {
  auto key = ctx.args.string("key");
  if (!key) return key.take_error();
  auto settings = ctx.args.any("settings");
  if (!settings) return settings.take_error();
  // Pages send the row id; the key alone picks the row, so the id is checked but not used.
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  return with_store(ctx, *key, [&](const auto& store) -> CommandResult {
    auto saved = save_json(ctx.app, store, *settings);
    if (!saved) return saved.take_error();
    return ordered_json(nullptr);
  });
}

CommandResult delete_settings_command(const CommandContext& ctx) {
  auto key = ctx.args.string("key");
  if (!key) return key.take_error();
  auto id = ctx.args.int64("id");
  if (!id) return id.take_error();
  return with_store(ctx, *key, [](const auto& store) -> CommandResult {
    if (auto done = store.remove(); !done) return done.take_error();
    return ordered_json(nullptr);
  });
}

}  // namespace velkora
