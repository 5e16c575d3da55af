#pragma once
// Opening the store at start-up: refuse what is not ours, rebuild what is damaged, keep backups.

#include <filesystem>
#include <memory>
#include <string>

#include "database/db/database.h"
#include "util/result.h"

namespace velkora {

struct OpenedStore {
  std::shared_ptr<Database> database;
  std::string notice;  // what the user should hear about the store; empty when all is well
};

// Opens the store in `file`, its backups in the "backups" directory beside it. An empty or
// foreign file fails and is left untouched; a damaged one is set aside and rebuilt (see
// recover_store), which the notice tells. The file and its backups are made owner-only.
Result<OpenedStore> open_store(const std::filesystem::path& file);

}  // namespace velkora
