#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/app_context.hpp"
#include "desktop/app.hpp"
#include "desktop/application.hpp"
#include "desktop/backend_tray.hpp"
#include "desktop/backend_window.hpp"
#include "desktop/event_budget.hpp"
#include "desktop/event_hub.hpp"

namespace vemra::desktop {

class BrowserOpener;
class PageBridge;

// The application as every backend shares it: the start-up sequence with its
// fatal texts, the services in their order, events to native and page
// listeners, the context's windows, the tray icons by id and the page bridge,
// and the checks of what is asked of menus and tray icons. What needs the
// platform's toolkit is left to the backend's *_impl hooks, which run on the
// main thread unless said otherwise.
class DesktopApp : public App, public std::enable_shared_from_this<DesktopApp> {
 public:
  DesktopApp(ApplicationBuilder builder, context::AppContext context);
  ~DesktopApp() override;

  // Called from another thread than the main one, waits while the events on
  // their way to the pages fill their budget (a page is not taking them), so
  // an accepted event is never dropped; the main thread never waits.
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
  Status restart() override;

  // How long the program waits at exit for the services' pending work.
  static constexpr std::chrono::seconds PENDING_WORK_TIME_LIMIT{5};

  void post(std::function<void()> task) override { post_impl(std::move(task)); }

  // Hands a link the page opens in a new window to the enabled opener
  // service, which starts the browser off the main thread.
  void open_in_browser(const std::string& url);

  // Initialises the services in the order they were enabled.
  Status initialize_services();
  // Runs the event loop; its first work is on_loop_ready. When the loop stops
  // the process ends with the code given to exit.
  [[noreturn]] void run_event_loop();
  // Creates the context's start-up windows, then runs the setup hook; either
  // failing is the fatal start-up failure. Tests that drive the loop
  // themselves call it directly.
  void on_loop_ready();

  const context::AppContext& context() const { return context_; }
  std::vector<std::unique_ptr<Service>>& services() { return services_; }
  const CommandHandler& command_handler() const { return command_handler_; }

 protected:
  // For the backend: a page in the window of `label` posted one message.
  void page_message(const std::string& label, const std::string& text);
  // The windows create_window_impl made, by label.
  const std::map<std::string, std::shared_ptr<BackendWindow>>& windows() const { return windows_; }
  // The window of `label` create_window_impl made; null for another label.
  BackendWindow* backend_window(const std::string& label) const;

  // Safe from any thread.
  virtual void post_impl(std::function<void()> task) = 0;
  virtual void run_loop_impl() = 0;
  virtual void quit_loop_impl() = 0;
  // The script expression of the object whose postMessage(text) makes the
  // backend call page_message with that text.
  virtual std::string message_channel_impl() const = 0;
  // Creates a window with its web view, adds `page_script` to every page it
  // loads at document start, and loads `url`. The window is shown or kept
  // hidden as its configuration says.
  virtual Result<std::shared_ptr<BackendWindow>> create_window_impl(
      const context::WindowConfig& config, const std::string& page_script,
      const std::string& url) = 0;
  virtual Result<std::shared_ptr<BackendMenuItem>> create_menu_item_impl(
      const MenuItemSpec& spec) = 0;
  // `items` were made by create_menu_item_impl and belong to no menu.
  virtual Result<std::shared_ptr<BackendMenu>> create_menu_impl(
      const std::vector<std::shared_ptr<BackendMenuItem>>& items) = 0;
  // A tray icon whose handlers are called with this application. The spec's
  // image has pixels, and its menu, if any, was made by create_menu_impl.
  virtual Result<std::shared_ptr<BackendTrayIcon>> create_tray_icon_impl(TrayIconSpec spec) = 0;
  virtual Result<Image> load_image_file_impl(const std::filesystem::path& path) = 0;

 private:
  Status create_window(const context::WindowConfig& config);
  void finish_pending_work();
  BrowserOpener* browser_opener() const;

  context::AppContext context_;
  std::vector<std::unique_ptr<Service>> services_;
  CommandHandler command_handler_;
  SetupHook setup_hook_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  EventBudget event_budget_;
  EventHub events_;
  std::unique_ptr<PageBridge> bridge_;
  std::map<std::string, std::shared_ptr<BackendWindow>> windows_;
  std::map<std::string, std::shared_ptr<TrayIcon>> tray_icons_;
  int exit_code_ = 0;
};

// The application of a backend's DesktopApp, once its loop can run: the
// services initialised in their order; run() runs the loop.
Result<std::unique_ptr<Application>> application_with_services(std::shared_ptr<DesktopApp> app);

}  // namespace vemra::desktop
