#pragma once

#include <gio/gio.h>

namespace vemra::desktop::gtk {

// Ends a call of webkit_web_view_call_async_javascript_function on `view`
// whose value is not wanted; false when the call was cancelled.
bool finish_script_call(GObject* view, GAsyncResult* result);

}  // namespace vemra::desktop::gtk
