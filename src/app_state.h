#pragma once
// Application-wide state that command handlers reach: registered by setup, alive for the run.

#include <memory>
#include <string>

#include <boost/asio/thread_pool.hpp>

namespace velkora {

class Shell;
class Database;
class ServicePort;
class PythonProcessManager;
class WsLink;

struct AppState {
  Shell& shell;
  boost::asio::thread_pool& runtime;   // the async runtime that runs command tasks
  std::shared_ptr<Database> database;  // set by setup before any window exists
  // What start-up has to tell the user (e.g. a rebuilt store); set by setup, then only read.
  std::string startup_notice = {};
  // The companion service: its port, its child process and the WebSocket link to it. Set by
  // setup before any window exists; shared with tasks and threads that may outlive a command.
  std::shared_ptr<ServicePort> service_port = nullptr;
  std::shared_ptr<PythonProcessManager> python = nullptr;
  std::shared_ptr<WsLink> ws_link = nullptr;
};

}  // namespace velkora
