#pragma once

#include <webkit2/webkit2.h>

namespace vemra::desktop::gtk {

class GtkApp;
class WebWindow;

// Connects each web view's page to the native side: commands from page
// script, answers and events back.
class PageBridge {
 public:
  explicit PageBridge(GtkApp& app) : app_(app) {}
  void attach(WebWindow& window, WebKitUserContentManager* content);

 private:
  GtkApp& app_;
};

}  // namespace vemra::desktop::gtk
