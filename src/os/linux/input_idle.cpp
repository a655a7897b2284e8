#include "os/input_idle.hpp"

#include <cstdlib>
#include <memory>

#include <xcb/screensaver.h>

#include "os/linux/x_connection.hpp"

namespace vemra::os {

std::optional<std::uint64_t> milliseconds_since_last_input() {
  const linux_x::Connection* x = linux_x::thread_connection();
  if (x == nullptr) return std::nullopt;
  // The extension's presence is asked once per connection; XCB keeps the answer.
  const xcb_query_extension_reply_t* extension =
      xcb_get_extension_data(x->xcb, &xcb_screensaver_id);
  if (extension == nullptr || !extension->present) return std::nullopt;
  const auto cookie = xcb_screensaver_query_info(x->xcb, x->root);
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_screensaver_query_info_reply_t, void (*)(void*)> info(
      xcb_screensaver_query_info_reply(x->xcb, cookie, &error), std::free);
  std::free(error);
  if (!info) return std::nullopt;
  return static_cast<std::uint64_t>(info->ms_since_user_input);
}

}  // namespace vemra::os
