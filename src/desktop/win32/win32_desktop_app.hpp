#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "desktop/desktop_app.hpp"

namespace vemra::desktop::win32 {

class Win32AppWindow;

// The desktop layer on the thread's Windows message loop: closures from other
// threads are posted to a hidden message window, tray icons live in the
// notification area and windows are plain Win32 windows. The page host is not
// part of this backend: a window from the context is created without a web view.
class Win32DesktopApp final : public DesktopApp {
 public:
  // Creates the message window on the calling thread, which runs the loop.
  Win32DesktopApp(ApplicationBuilder builder, context::AppContext context);
  ~Win32DesktopApp() override;
  Win32DesktopApp(const Win32DesktopApp&) = delete;
  Win32DesktopApp& operator=(const Win32DesktopApp&) = delete;

  // Whether the loop's message window could be made.
  Status loop_status() const { return loop_status_; }

  // The window created from the context for `label`; null for another label.
  HWND window_handle(const std::string& label) const;

  // Runs the message loop until exit is called, without ending the process
  // (for tests that drive the loop themselves).
  void run_loop_until_exit() { run_loop_impl(); }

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
  static LRESULT CALLBACK message_procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  void run_posted_tasks();

  HWND message_window_ = nullptr;
  Status loop_status_;
  bool com_initialized_ = false;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace vemra::desktop::win32
