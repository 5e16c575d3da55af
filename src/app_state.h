#pragma once
// Application-wide state that command handlers reach: registered by setup, alive for the run.

#include <memory>
#include <string>

#include <boost/asio/thread_pool.hpp>

#include "windows/click_through.h"

namespace velkora {

class Shell;
class Database;
class CompanionEndpoint;
class CompanionProcess;
class EventAudience;
class EventLink;
class ReminderClock;

struct AppState {
  Shell& shell;
  boost::asio::thread_pool& runtime;   // the async runtime that runs command tasks
  std::shared_ptr<Database> database;  // set by setup before any window exists
  // What start-up has to tell the user (e.g. a rebuilt store); set by setup, then only read.
  std::string startup_notice = {};
  // The companion service: its address, its child process, the event link to it and the windows
  // that hear its events. Set by setup before any window exists; shared with tasks that may
  // outlive a command.
  std::shared_ptr<CompanionEndpoint> companion_endpoint = nullptr;
  std::shared_ptr<CompanionProcess> companion_process = nullptr;
  std::shared_ptr<EventLink> event_link = nullptr;
  std::shared_ptr<EventAudience> event_audience = nullptr;
  // Fires reminders at their time; set by setup once the database is open.
  std::shared_ptr<ReminderClock> reminder_clock = nullptr;
  // The character window's click-through; shared so that the state stays movable.
  std::shared_ptr<ClickThrough> click_through = std::make_shared<ClickThrough>();
};

}  // namespace velkora
