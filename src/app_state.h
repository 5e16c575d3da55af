#pragma once
// Application-wide state that command handlers reach: registered by setup, alive for the run.

#include <memory>

#include <boost/asio/thread_pool.hpp>

#include "windows/click_through.h"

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
  // The companion service: its port, its child process and the WebSocket link to it. Set by
  // setup before any window exists; shared with tasks and threads that may outlive a command.
  std::shared_ptr<ServicePort> service_port = nullptr;
  std::shared_ptr<PythonProcessManager> python = nullptr;
  std::shared_ptr<WsLink> ws_link = nullptr;
  // The character window's click-through; shared so that the state stays movable.
  std::shared_ptr<ClickThrough> click_through = std::make_shared<ClickThrough>();
};

}  // namespace velkora
