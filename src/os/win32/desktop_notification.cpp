#include "os/desktop_notification.hpp"

namespace vemra::os {

// The Windows build has no notification server of its own yet: the request
// is answered as not supported, which the page ignores like any failure.
Status show_desktop_notification(const std::string& app_name, const std::string& title,
                                 const std::string& body) {
  (void)app_name;
  (void)title;
  (void)body;
  return Error{"desktop notifications are not supported by this build on Windows"};
}

}  // namespace vemra::os
