#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/command_router.hpp"
#include "desktop/core/window_control.hpp"
#include "desktop/page_listeners.hpp"

namespace vemra::desktop::gtk {

class GtkApp;
class WebWindow;
class GtkWindowControl;  // gtk/bridge_window_control.hpp

// Connects each web view's page to the native side: the shell's page script,
// commands from it (routed on the main thread), answers and events back as
// JSON texts passed to the page's functions, and the navigation rules.
class PageBridge final : public core::WindowDirectory {
 public:
  explicit PageBridge(GtkApp& app);
  ~PageBridge() override;

  void attach(WebWindow& window, WebKitUserContentManager* content);

  core::WindowControl* window_control(const std::string& label) override;
  std::vector<std::string> window_labels() override;

  struct View;
  void on_message(View& view, const std::string& text);
  // Whether the page shown in a view is one of the shell's own.
  static bool is_local_page(WebKitWebView* view);

 private:
  void deliver_event(const std::optional<std::string>& target, const std::string& event,
                     const Json& payload);
  void send(const std::string& label, std::uint64_t generation, const char* function,
            const std::string& text);

  GtkApp& app_;
  PageListeners listeners_;
  std::vector<std::unique_ptr<Service>> groups_;
  std::unique_ptr<CommandRouter> router_;
  std::map<std::string, std::unique_ptr<View>> views_;
};

}  // namespace vemra::desktop::gtk
