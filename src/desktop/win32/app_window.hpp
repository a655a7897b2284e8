#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "context/app_context.hpp"
#include "desktop/backend_window.hpp"

namespace vemra::desktop::win32 {

class Win32WindowControl;

// A top-level Win32 window made from the context's definition. It carries no
// web view: the page host is not part of this backend, so the window has no
// page to show or call.
class Win32AppWindow final : public BackendWindow {
 public:
  static Result<std::shared_ptr<Win32AppWindow>> create(const context::WindowConfig& config,
                                                        const context::Icon& icon);
  ~Win32AppWindow() override;
  Win32AppWindow(const Win32AppWindow&) = delete;
  Win32AppWindow& operator=(const Win32AppWindow&) = delete;

  Result<bool> is_visible() override;
  Result<PhysicalSize> outer_size() override;
  Status show() override;
  Status hide() override;
  Status focus() override;
  Status move(PhysicalPosition position) override;
  Result<PhysicalRect> work_area_at(PhysicalPosition point) override;

  core::WindowControl& control() override;
  std::string page_url() override { return {}; }
  // There is no page to call: `done` runs at once, from the window's messages.
  void call_page_function(const std::string& function, const std::string& argument,
                          std::function<void()> done) override;

  HWND handle() const { return window_; }
  // Reports a loss of focus that waits for a click on a tray icon.
  void report_focus_loss();
  const context::WindowConfig& config() const { return config_; }

 private:
  explicit Win32AppWindow(const context::WindowConfig& config);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  Status require_window() const;
  void fit_to_dpi(UINT dpi, const RECT* suggested);
  void defer_focus_loss();
  void cancel_focus_loss();

  context::WindowConfig config_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool focus_loss_pending_ = false;
  std::deque<std::function<void()>> page_calls_done_;
  bool deactivating_ = false;
  std::unique_ptr<Win32WindowControl> control_;
};

}  // namespace vemra::desktop::win32
