#include "desktop/gtk/script_call.hpp"

#include <webkit2/webkit2.h>

namespace vemra::desktop::gtk {

bool finish_script_call(GObject* view, GAsyncResult* result) {
  g_autoptr(GError) error = nullptr;
  [[maybe_unused]] g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  return !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace vemra::desktop::gtk
