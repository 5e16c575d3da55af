#pragma once
// The one SQLite connection of the store and the lock that guards it. The connection is opened
// without SQLite's own locking, so every use of it goes through lock().

#include <memory>
#include <mutex>

struct sqlite3;

namespace velkora {

class Connection {
 public:
  // Holds the lock for as long as it lives; the only way to reach the raw connection.
  class Guard {
   public:
    sqlite3* db() const { return db_; }

   private:
    friend class Connection;
    Guard(std::mutex& mutex, sqlite3* db) : lock_(mutex), db_(db) {}
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
  };

  // Takes ownership of an open connection; it is closed when the last handle goes.
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Blocks until this thread holds the connection.
  Guard lock() { return Guard(mutex_, db_); }

 private:
  std::mutex mutex_;
  sqlite3* db_;
};

// Shared by the Database and every settings store made from it: same connection, same lock.
using ConnectionHandle = std::shared_ptr<Connection>;

}  // namespace velkora
