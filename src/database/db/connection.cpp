/*
 * Closes the owned connection; SQLite delays the real close while statements remain unfinalized.
 */
#include "database/db/connection.h"

#include <sqlite3.h>

namespace velkora {

Connection::~Connection() { sqlite3_close_v2(db_); }

}  // namespace velkora
