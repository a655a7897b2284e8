#pragma once

#include <string>

#include "os/result.hpp"

namespace vemra::os {

// Shows an operating-system notification with a title and a plain-text body.
// Blocks while the notification server is asked; call it off the main thread.
Status show_desktop_notification(const std::string& app_name, const std::string& title,
                                 const std::string& body);

}  // namespace vemra::os
