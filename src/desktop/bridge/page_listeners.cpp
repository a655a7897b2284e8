#include "desktop/bridge/page_listeners.hpp"

namespace vemra::desktop {

std::uint64_t PageListeners::add(const std::string& page, const std::string& event,
                                 std::int64_t handler) {
  std::uint64_t id = next_id_++;
  registrations_.emplace(id, Registration{page, event, id, handler});
  return id;
}

void PageListeners::remove(const std::string& page, const std::string& event,
                           std::uint64_t event_id) {
  auto it = registrations_.find(event_id);
  if (it != registrations_.end() && it->second.page == page && it->second.event == event) {
    registrations_.erase(it);
  }
}

void PageListeners::clear_page(const std::string& page) {
  std::erase_if(registrations_, [&](const auto& entry) { return entry.second.page == page; });
}

std::vector<PageListeners::Registration> PageListeners::for_event(const std::string& event) const {
  std::vector<Registration> found;
  for (const auto& [id, registration] : registrations_) {
    if (registration.event == event) found.push_back(registration);
  }
  return found;
}

}  // namespace vemra::desktop
