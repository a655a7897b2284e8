#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/service.hpp"
#include "desktop/services/store_file.hpp"

namespace vemra::desktop::services {

// The six shell services the program enables, each in its own file.
std::unique_ptr<Service> make_opener_service();
// Opens an address with its scheme's handler; the opener calls it on its worker.
using UrlLauncher = std::function<Status(const std::string& url)>;
std::unique_ptr<Service> make_opener_service(UrlLauncher launch);
std::unique_ptr<Service> make_autostart_service();  // no extra launch arguments
std::unique_ptr<Service> make_notification_service();
std::unique_ptr<Service> make_store_service();
// The store service with its own reader of store files, which it calls on its
// writer thread.
using StoreReader = std::function<Result<StoreFileRead>(const std::filesystem::path& path)>;
std::unique_ptr<Service> make_store_service(StoreReader read);
std::unique_ptr<Service> make_updater_service();
std::unique_ptr<Service> make_process_service();

// The URL opener's refusal of an address outside its scope.
std::string not_allowed_to_open_text(const std::string& url,
                                     const std::optional<std::string>& with);

}  // namespace vemra::desktop::services
