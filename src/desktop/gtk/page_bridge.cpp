#include "desktop/gtk/page_bridge.hpp"

#include "desktop/gtk/gtk_app.hpp"

namespace vemra::desktop::gtk {

void PageBridge::attach(WebWindow&, WebKitUserContentManager*) { (void)app_; }

}  // namespace vemra::desktop::gtk
