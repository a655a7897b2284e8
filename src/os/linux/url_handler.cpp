#include "os/url_handler.hpp"

#include <gio/gio.h>

#include "os/linux/glib_owner.hpp"

namespace vemra::os {

Status open_with_default_handler(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    return error_from_glib(error, "cannot open " + url);
  }
  return {};
}

}  // namespace vemra::os
