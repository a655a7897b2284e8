#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "desktop/decoded_assets.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/gtk/automation/automation.hpp"
#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {

class GtkAppWindow;

// The desktop layer on GTK's main loop, with WebKitGTK web views and status
// icons docked in the desktop's tray host.
class GtkDesktopApp final : public DesktopApp {
 public:
  GtkDesktopApp(ApplicationBuilder builder, context::AppContext context);
  ~GtkDesktopApp() override;

  // The web view of a window created from the context; null for another label.
  WebKitWebView* web_view(const std::string& label) const;
  GtkWindow* gtk_window(const std::string& label) const;

 protected:
  void post_impl(std::function<void()> task) override;
  void run_loop_impl() override;
  void quit_loop_impl() override;
  std::string message_channel_impl() const override;
  Result<std::shared_ptr<BackendWindow>> create_window_impl(const context::WindowConfig& config,
                                                            const std::string& page_script,
                                                            const std::string& url) override;
  Result<std::shared_ptr<BackendMenuItem>> create_menu_item_impl(const MenuItemSpec& spec) override;
  Result<std::shared_ptr<BackendMenu>> create_menu_impl(
      const std::vector<std::shared_ptr<BackendMenuItem>>& items) override;
  Result<std::shared_ptr<BackendTrayIcon>> create_tray_icon_impl(TrayIconSpec spec) override;
  Result<Image> load_image_file_impl(const std::filesystem::path& path) override;

 private:
  struct PageChannel;

  GtkAppWindow* find_app_window(const std::string& label) const;

  Automation automation_;  // before the web context: it may clear the environment
  DecodedAssets assets_;
  os::GObjectPtr<WebKitWebContext> web_context_;
};

}  // namespace vemra::desktop::gtk
