#pragma once
// Application-wide state that command handlers reach: registered by setup, alive for the run.

#include <memory>

#include <boost/asio/thread_pool.hpp>

namespace velkora {

class Shell;
class Database;

struct AppState {
  Shell& shell;
  boost::asio::thread_pool& runtime;  // the async runtime that runs command tasks
  std::shared_ptr<Database> database;  // set by setup before any window exists
};

}  // namespace velkora
