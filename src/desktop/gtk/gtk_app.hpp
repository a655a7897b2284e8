/*
 * Two GTK types behind the portable desktop interfaces. WebWindow pairs one GTK top-level with its
 * WebKit view under a label and keeps the handlers given to watch_events. GtkApp owns the
 * application's context, services, command handler, event hub, its windows keyed by label, one web
 * context, the tray registry and the page bridge. Start-up runs initialize_services and then
 * run_event_loop, whose first work on the loop is on_loop_ready. Other threads reach the loop only
 * through post.
 */
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app.hpp"
#include "desktop/application.hpp"
#include "desktop/event_hub.hpp"

namespace vemra::desktop::gtk {

class TrayRegistry;  // gtk/tray.hpp
class PageBridge;    // gtk/page_bridge.hpp

// A top-level window of the application carrying one web view.
class WebWindow final : public Window {
 public:
  WebWindow(std::string label, GtkWidget* window, WebKitWebView* view);
  ~WebWindow() override;

  std::string label() const override { return label_; }
  Result<bool> is_visible() override;
  Result<PhysicalSize> outer_size() override;
  Status show() override;
  Status hide() override;
  Status focus() override;
  Status move(PhysicalPosition position) override;
  void watch_events(std::function<void(const WindowEvent&)> handler) override;

  GtkWidget* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // The entry point for window events raised on the GTK side; the handlers kept in handlers_
  // receive them from here.
  void deliver(const WindowEvent& event);

 private:
  std::string label_;
  GtkWidget* window_;
  WebKitWebView* view_;
  std::vector<std::function<void(const WindowEvent&)>> handlers_;
};

// PageBridge calls shared_from_this on this object when it builds each command call, so a GtkApp
// must already be owned by a std::shared_ptr before any page sends a command.
class GtkApp final : public App, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(ApplicationBuilder builder, context::AppContext context);
  ~GtkApp() override;

  // App
  Status emit_to_all(const std::string& event, const Json& payload) override;
  ListenerId listen(const std::string& event,
                    std::function<void(const Json& payload)> handler) override;
  void unlisten(ListenerId id) override;
  std::shared_ptr<Window> find_window(const std::string& label) override;
  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemSpec& spec) override;
  Result<std::shared_ptr<Menu>> create_menu(
      const std::vector<std::shared_ptr<MenuItem>>& items) override;
  Result<std::shared_ptr<TrayIcon>> create_tray_icon(TrayIconSpec spec) override;
  std::shared_ptr<TrayIcon> find_tray_icon(const std::string& id) override;
  Result<std::filesystem::path> resolve_resource_path(const std::string& relative) override;
  Result<Image> load_image_file(const std::filesystem::path& path) override;
  Status open_url(const std::string& url) override;
  void exit(int code) override;

  // Runs a closure on the main loop; safe from any thread.
  void post(std::function<void()> task);

  Status initialize_services();
  // Creates the context's start-up windows, runs the setup hook, then the loop.
  [[noreturn]] void run_event_loop();
  // The loop's first work: the start-up windows, then the setup hook. Tests
  // that drive the main loop themselves call it directly.
  void on_loop_ready();

  const context::AppContext& context() const { return context_; }
  std::vector<std::unique_ptr<Service>>& services() { return services_; }
  const CommandHandler& command_handler() const { return command_handler_; }
  EventHub& events() { return events_; }
  const std::map<std::string, std::shared_ptr<WebWindow>>& windows() const { return windows_; }
  WebKitWebContext* web_context() const { return web_context_; }

 private:
  Status create_window(const context::WindowConfig& config);

  context::AppContext context_;
  std::vector<std::unique_ptr<Service>> services_;
  CommandHandler command_handler_;
  SetupHook setup_hook_;
  EventHub events_;
  // Keyed by window label; PageBridge keys its views by the same label.
  std::map<std::string, std::shared_ptr<WebWindow>> windows_;
  WebKitWebContext* web_context_ = nullptr;
  // Both pointees are only forward-declared here, so the destructor is declared out of line and
  // must be defined where TrayRegistry and PageBridge are complete types.
  std::unique_ptr<TrayRegistry> trays_;
  std::unique_ptr<PageBridge> bridge_;
  int exit_code_ = 0;
};

}  // namespace vemra::desktop::gtk
