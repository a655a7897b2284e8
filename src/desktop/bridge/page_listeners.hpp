#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vemra::desktop {

// The event listeners the pages registered, by the label of the page's window.
class PageListeners {
 public:
  struct Registration {
    std::string page;
    std::string event;
    std::uint64_t event_id = 0;
    std::int64_t handler = 0;  // the page callback's id
  };

  std::uint64_t add(const std::string& page, const std::string& event, std::int64_t handler);
  void remove(const std::string& page, const std::string& event, std::uint64_t event_id);
  // A page that loads again starts without listeners.
  void clear_page(const std::string& page);
  std::vector<Registration> for_event(const std::string& event) const;

 private:
  std::map<std::uint64_t, Registration> registrations_;
  std::uint64_t next_id_ = 1;
};

}  // namespace vemra::desktop
