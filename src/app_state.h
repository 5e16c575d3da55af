#pragma once
// Application-wide state that command handlers reach: registered by setup, alive for the run.

#include <memory>

#include <boost/asio/thread_pool.hpp>

namespace velkora {

class Shell;
class Database;
class CompanionPort;
class CompanionProcess;
class EventLink;

struct AppState {
  Shell& shell;
  boost::asio::thread_pool& runtime;   // the async runtime that runs command tasks
  std::shared_ptr<Database> database;  // set by setup before any window exists
  // The companion service: its port, its child process and the WebSocket link to it. Set by
  // setup before any window exists; shared with tasks and threads that may outlive a command.
  std::shared_ptr<CompanionPort> companion_port = nullptr;
  std::shared_ptr<CompanionProcess> companion_process = nullptr;
  std::shared_ptr<EventLink> event_link = nullptr;
};

}  // namespace velkora
