#pragma once
// Reads and writes one settings record under its key in the settings table. Secret members
// (api_key, password) are protected on save and made plain again on get.

#include <cstdint>
#include <optional>
#include <string>

#include "database/db/connection.h"
#include "database/db/database.h"
#include "database/db/settings_records.h"
#include "util/result.h"

namespace velkora {

// R is one of the five records in settings_records.h.
template <class R>
class SettingsStore {
 public:
  SettingsStore(ConnectionHandle connection, std::string key)
      : connection_(std::move(connection)), key_(std::move(key)) {}

  // The stored record; none when nothing is stored under the key.
  Result<std::optional<R>> get() const;
  // Stores `record` in place of any earlier one and returns its new row id.
  Result<std::int64_t> save(const R& record) const;
  // Removes the record; a missing one is not an error.
  Result<void> remove() const;

  const std::string& key() const { return key_; }

 private:
  ConnectionHandle connection_;
  std::string key_;
};

extern template class SettingsStore<AISettings>;
extern template class SettingsStore<VoiceSettings>;
extern template class SettingsStore<Live2dSettings>;
extern template class SettingsStore<AccountSettings>;
extern template class SettingsStore<BackendSettings>;

// The store of R under its usual key in `database`.
template <class R>
SettingsStore<R> settings_store(const Database& database) {
  return SettingsStore<R>(database.connection(), std::string(settings_key<R>));
}

// The saved backend port, or 8888 when none is saved or it cannot be read.
std::uint16_t backend_port_or_default(const Database& database);

}  // namespace velkora
