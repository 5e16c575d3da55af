/*
 * Passes service news to windows through the shell: events go to each label in a mutex-guarded
 * set, link state to every window whatever the set holds.
 */
#include "companion/event_audience.h"

#include <vector>

#include "companion/link_event.h"
#include "shell/shell.h"
#include "windows/window_table.h"

namespace velkora {

EventAudience::EventAudience(Shell& shell)
    : shell_(shell), labels_{std::string(main_window_label)} {}

void EventAudience::add(std::string label) {
  std::lock_guard hold(mutex_);
  labels_.insert(std::move(label));
}

void EventAudience::send(const WSEvent& event) {
  // Copied so that the lock is not held while emitting; a window added meanwhile gets the next
  // event.
  std::vector<std::string> labels;
  {
    std::lock_guard hold(mutex_);
    labels.assign(labels_.begin(), labels_.end());
  }
  // Serialized once and reused for each window.
  const auto payload = to_json(event);
  for (const auto& label : labels) shell_.emit_to(label, std::string(service_event_name), payload);
}

void EventAudience::announce_link(bool connected) {
  nlohmann::ordered_json payload;
  payload["connected"] = connected;
  shell_.emit(std::string(link_state_event_name), payload);
}

void EventAudience::announce_service_stopped() {
  nlohmann::ordered_json payload;
  payload["connected"] = false;
  payload["stopped"] = true;
  shell_.emit(std::string(link_state_event_name), payload);
}

}  // namespace velkora
