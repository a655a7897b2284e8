#include "desktop/event_hub.hpp"

#include <vector>

namespace vemra::desktop {

ListenerId EventHub::listen(const std::string& event, Handler handler) {
  ListenerId id = next_id_++;
  listeners_.emplace(id, Listener{event, std::move(handler)});
  return id;
}

void EventHub::unlisten(ListenerId id) {
  listeners_.erase(id);
}

void EventHub::dispatch(const std::string& event, const Json& payload,
                        const EventBudget::Hold& hold) {
  if (page_dispatcher_) page_dispatcher_(event, payload, hold);
  // A handler may add or remove listeners: call a snapshot.
  std::vector<Handler> handlers;
  for (const auto& [id, listener] : listeners_) {
    if (listener.event == event) handlers.push_back(listener.handler);
  }
  for (const auto& handler : handlers) handler(payload);
}

}  // namespace vemra::desktop
