#include "os/url_handler.hpp"

#include <gio/gio.h>

namespace vemra::os {

Status open_with_default_handler(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string text = error != nullptr ? error->message : "cannot open " + url;
    if (error != nullptr) g_error_free(error);
    return Error{text};
  }
  return {};
}

}  // namespace vemra::os
