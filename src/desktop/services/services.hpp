#pragma once

#include <memory>

#include "desktop/service.hpp"

namespace vemra::desktop::services {

// The six shell services the program enables, each in its own file.
std::unique_ptr<Service> make_opener_service();
std::unique_ptr<Service> make_autostart_service();  // no extra launch arguments
std::unique_ptr<Service> make_notification_service();
std::unique_ptr<Service> make_store_service();
std::unique_ptr<Service> make_updater_service();
std::unique_ptr<Service> make_process_service();

}  // namespace vemra::desktop::services
