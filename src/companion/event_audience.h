#pragma once
// Which windows hear from the companion service. Its events ("ws-event") go to the character
// window and to every window whose page asked for them (ws_subscribe); the link's state
// ("ws-link", {"connected": bool}) goes to every window, so any page can say when it is down.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace velkora {

class Shell;
struct WSEvent;

inline constexpr std::string_view service_event_name = "ws-event";
inline constexpr std::string_view link_state_event_name = "ws-link";

// Thread-safe.
class EventAudience {
 public:
  explicit EventAudience(Shell& shell);

  // From now on window `label` gets the service's events too (once, however often it asks).
  void add(std::string label);

  // One service event to each window of the audience, as "ws-event".
  void send(const WSEvent& event);

  // The link's new state to every window, as "ws-link".
  void announce_link(bool connected);

  // To every window, as "ws-link" {"connected": false, "stopped": true}: the service ended and
  // will not be restarted by itself; someone has to start it.
  void announce_service_stopped();

 private:
  Shell& shell_;
  std::mutex mutex_;  // guards labels_
  std::set<std::string> labels_;
};

}  // namespace velkora
