/*
 * Keeps each settings record as JSON text in the settings table. save() copies the record, seals
 * its secret members, dumps it and writes the row; get() goes the opposite way, parsing first and
 * unsealing last. Each SettingsStore method holds the connection's lock from start to end.
 * Failures come back as Result errors, except in backend_port_or_default(), which turns them into
 * a default port.
 */
#include "database/db/settings_store.h"

#include <sqlite3.h>

#include "database/db/statement.h"
#include "platform/posix/user_secret.h"
#include "util/json_read.h"

namespace velkora {
namespace {

constexpr const char* select_value = "SELECT value FROM settings WHERE key = ?1 LIMIT 1";
constexpr const char* replace_value =
    "INSERT OR REPLACE INTO settings (key, value, updated_at)\n"
    "VALUES (?1, ?2, CURRENT_TIMESTAMP)";
constexpr const char* delete_value = "DELETE FROM settings WHERE key = ?1";

constexpr std::uint16_t default_backend_port = 8888;

// The member's name goes in with the value on sealing and again on opening, so both calls for a
// member pass the same one. `value` changes only on success.
Result<void> protect_member(std::string_view name, std::string& value) {
  auto sealed = platform::protect_secret(name, value);
  if (!sealed) return sealed.take_error();
  value = std::move(sealed).value();
  return {};
}

Result<void> unprotect_member(std::string_view name, std::string& value) {
  auto plain = platform::unprotect_secret(name, value);
  if (!plain) return plain.take_error();
  value = std::move(plain).value();
  return {};
}

// Records without secret members pass through unchanged.
template <class R>
Result<void> protect_members(R&) {
  return {};
}
template <class R>
Result<void> unprotect_members(R&) {
  return {};
}
// For this type the plain overload wins over the template above. A new record with a secret needs
// such a pair above get() and save(); without it the template matches and the secret is stored as
// it is.
Result<void> protect_members(AISettings& s) { return protect_member("api_key", s.api_key); }
Result<void> unprotect_members(AISettings& s) { return unprotect_member("api_key", s.api_key); }
Result<void> protect_members(VoiceSettings& s) {
  return s.stt_api_key ? protect_member("stt_api_key", *s.stt_api_key) : Result<void>{};
}
Result<void> unprotect_members(VoiceSettings& s) {
  return s.stt_api_key ? unprotect_member("stt_api_key", *s.stt_api_key) : Result<void>{};
}
Result<void> protect_members(AccountSettings& s) { return protect_member("password", s.password); }
Result<void> unprotect_members(AccountSettings& s) {
  return unprotect_member("password", s.password);
}

Result<std::string> dump(const nlohmann::ordered_json& value) {
  try {
    // dump() throws on such text; the catch lets save() return it as an error like its other
    // failures.
    return value.dump();
  } catch (const nlohmann::json::type_error& e) {  // text that is not UTF-8
    return fail(e.what());
  }
}

}  // namespace

template <class R>
Result<std::optional<R>> SettingsStore<R>::get() const {
  auto guard = connection_->lock();
  auto select = Statement::prepare(guard.db(), select_value);
  if (!select) return select.take_error();
  select->bind_text(1, key_);
  auto row = select->step();
  if (!row) return row.take_error();
  // No row under the key is a success without a record, which callers can tell from a failure.
  if (!*row) return std::optional<R>();

  auto text = select->column_text(0);
  if (!text) return fail("The stored `" + key_ + "` is not text");
  auto value = json_read::parse(*text);
  if (!value) return value.take_error();
  auto record = settings_from_json<R>(*value);
  if (!record) return record.take_error();
  if (auto plain = unprotect_members(*record); !plain) return plain.take_error();
  return std::optional<R>(std::move(record).value());
}

template <class R>
Result<std::int64_t> SettingsStore<R>::save(const R& record) const {
  auto guard = connection_->lock();
  // Sealing works in place, so it is done on a copy and the caller's record keeps its plain
  // secrets.
  R stored = record;
  if (auto sealed = protect_members(stored); !sealed) return sealed.take_error();
  auto text = dump(to_json(stored));
  if (!text) return text.take_error();

  auto insert = Statement::prepare(guard.db(), replace_value);
  if (!insert) return insert.take_error();
  insert->bind_text(1, key_).bind_text(2, *text);
  if (auto done = insert->run(); !done) return done.take_error();
  // REPLACE deletes a conflicting row and inserts a new one, so the id can differ from one save to
  // the next.
  return std::int64_t{sqlite3_last_insert_rowid(guard.db())};
}

template <class R>
Result<void> SettingsStore<R>::remove() const {
  auto guard = connection_->lock();
  auto statement = Statement::prepare(guard.db(), delete_value);
  if (!statement) return statement.take_error();
  statement->bind_text(1, key_);
  return statement->run();
}

// The member definitions are in this .cpp, so a record type needs a line here before other sources
// can link against its store.
template class SettingsStore<AISettings>;
template class SettingsStore<VoiceSettings>;
template class SettingsStore<Live2dSettings>;
template class SettingsStore<AccountSettings>;
template class SettingsStore<BackendSettings>;

std::uint16_t backend_port_or_default(const Database& database) {
  auto stored = settings_store<BackendSettings>(database).get();
  if (stored && *stored) return (*stored)->port;
  return default_backend_port;
}

}  // namespace velkora
