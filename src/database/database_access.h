#pragma once
// The application's database as command handlers reach it.

#include "app_state.h"
#include "database/db/database.h"
#include "util/result.h"

namespace velkora {

// The open database, or a failure when setup has not opened one.
inline Result<Database*> app_database(const AppState& app) {
  if (!app.database) return fail("The database is not open");
  return app.database.get();
}

}  // namespace velkora
