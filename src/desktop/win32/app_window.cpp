#include "desktop/win32/app_window.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/win32/icon_handle.hpp"
#include "desktop/win32/window_class.hpp"
#include "desktop/win32/window_control.hpp"
#include "os/system_error.hpp"
#include "os/win32/wide_text.hpp"

namespace vemra::desktop::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"VemraTandemWindow";
constexpr UINT_PTR kFocusLossTimer = 1;
// How long a loss of focus waits for the click on the tray icon that caused it.
constexpr UINT kFocusLossDelayMilliseconds = 300;
constexpr UINT kRunPageCallsDone = WM_APP + 3;

// Logical pixels of the context to physical pixels of a display of `dpi`.
int physical(double logical, UINT dpi) {
  return static_cast<int>(
      std::lround(logical * (dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI) / USER_DEFAULT_SCREEN_DPI));
}

DWORD style_of(const context::WindowConfig& config) {
  if (!config.decorations) return WS_POPUP | WS_CLIPCHILDREN;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (config.closable) style |= WS_SYSMENU;
  if (config.resizable) style |= WS_THICKFRAME;
  if (config.resizable && config.maximizable) style |= WS_MAXIMIZEBOX;
  if (config.minimizable) style |= WS_MINIMIZEBOX;
  return style;
}

DWORD ex_style_of(const context::WindowConfig& config) {
  DWORD style = 0;
  if (config.skip_taskbar) style |= WS_EX_TOOLWINDOW;
  if (config.always_on_top) style |= WS_EX_TOPMOST;
  if (!config.focusable) style |= WS_EX_NOACTIVATE;
  return style;
}

// The outer size of a window whose client area is `width` x `height` logical
// pixels, on a display of `dpi`.
SIZE outer_size_for(const context::WindowConfig& config, double width, double height, UINT dpi) {
  RECT frame{0, 0, physical(width, dpi), physical(height, dpi)};
  AdjustWindowRectExForDpi(&frame, style_of(config), FALSE, ex_style_of(config), dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

Win32AppWindow::Win32AppWindow(const context::WindowConfig& config)
    : BackendWindow(config.label), config_(config) {}

Result<std::shared_ptr<Win32AppWindow>> Win32AppWindow::create(const context::WindowConfig& config,
                                                               const context::Icon& icon) {
  std::shared_ptr<Win32AppWindow> panel(new Win32AppWindow(config));
  // Sized for the primary display first, then for the display it was made on.
  const UINT system_dpi = GetDpiForSystem();
  const SIZE size = outer_size_for(config, config.width, config.height, system_dpi);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (config.x && config.y) {
    x = physical(*config.x, system_dpi);
    y = physical(*config.y, system_dpi);
  } else if (config.center) {
    x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  } else if (!config.decorations) {
    x = y = 0;  // a popup has no default position of its own
  }
  const wchar_t* class_name = register_window_class(kWindowClass, &procedure);
  panel->window_ =
      create_owned_window(ex_style_of(config), class_name, os::win32::widen(config.title).c_str(),
                          style_of(config), x, y, size.cx, size.cy, nullptr, panel.get());
  if (panel->window_ == nullptr) {
    return Error{"cannot create the window \"" + config.label +
                 "\": " + os::system_error_text(static_cast<int>(GetLastError()))};
  }
  panel->fit_to_dpi(GetDpiForWindow(panel->window_), nullptr);
  panel->icon_ = icon_from_image(Image{icon.width, icon.height, icon.rgba});
  if (panel->icon_ != nullptr) {
    SendMessageW(panel->window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(panel->icon_));
    SendMessageW(panel->window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(panel->icon_));
  }
  panel->control_ = std::make_unique<Win32WindowControl>(*panel);
  if (config.visible) {
    ShowWindow(panel->window_, config.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
  }
  return panel;
}

Win32AppWindow::~Win32AppWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (icon_ != nullptr) DestroyIcon(icon_);
}

LRESULT CALLBACK Win32AppWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  keep_window_owner(window, message, lparam);
  if (auto* panel = window_owner<Win32AppWindow>(window)) {
    if (panel->window_ == nullptr) panel->window_ = window;
    return panel->handle_message(message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32AppWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (!deactivating_) defer_focus_loss();
      } else {
        cancel_focus_loss();
        deliver({WindowEventKind::focus_changed, true});
      }
      break;
    case WM_TIMER:
      if (wparam == kFocusLossTimer) {
        report_focus_loss();
        return 0;
      }
      break;
    case kRunPageCallsDone: {
      std::deque<std::function<void()>> done;
      done.swap(page_calls_done_);
      for (auto& call_done : done) call_done();
      return 0;
    }
    case WM_MOVE:
      deliver({WindowEventKind::moved, false});
      break;
    case WM_SIZE:
      deliver({WindowEventKind::resized, false});
      break;
    case WM_DPICHANGED:
      // Moved to a display of another scale, or the display's scale changed.
      fit_to_dpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      deliver({WindowEventKind::scale_factor_changed, false});
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      const UINT dpi = GetDpiForWindow(window_);
      const SIZE frame = outer_size_for(config_, 0, 0, dpi);
      if (config_.min_width)
        limits->ptMinTrackSize.x = physical(*config_.min_width, dpi) + frame.cx;
      if (config_.min_height) {
        limits->ptMinTrackSize.y = physical(*config_.min_height, dpi) + frame.cy;
      }
      if (config_.max_width)
        limits->ptMaxTrackSize.x = physical(*config_.max_width, dpi) + frame.cx;
      if (config_.max_height) {
        limits->ptMaxTrackSize.y = physical(*config_.max_height, dpi) + frame.cy;
      }
      return 0;
    }
    case WM_CLOSE:
      // The program lives in the tray and never closes its window: a request
      // to close it hides it.
      deliver({WindowEventKind::close_requested, false});
      (void)hide();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// The context's size in the pixels of a display of `dpi`; at `suggested`'s
// corner when the system proposes a place, else where the window is.
void Win32AppWindow::fit_to_dpi(UINT dpi, const RECT* suggested) {
  const SIZE size = outer_size_for(config_, config_.width, config_.height, dpi);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (suggested == nullptr) flags |= SWP_NOMOVE;
  const POINT corner = suggested != nullptr ? POINT{suggested->left, suggested->top} : POINT{};
  SetWindowPos(window_, nullptr, corner.x, corner.y, size.cx, size.cy, flags);
}

// A press on the notification area takes the focus from the window before
// the icon hears of the click. The loss is reported once the click has been
// handled (or after a short wait for one), so that a click on the icon of a
// focused window finds it still shown.
void Win32AppWindow::defer_focus_loss() {
  focus_loss_pending_ = true;
  SetTimer(window_, kFocusLossTimer, kFocusLossDelayMilliseconds, nullptr);
}

void Win32AppWindow::cancel_focus_loss() {
  if (!focus_loss_pending_) return;
  focus_loss_pending_ = false;
  KillTimer(window_, kFocusLossTimer);
}

void Win32AppWindow::report_focus_loss() {
  if (!focus_loss_pending_) return;
  cancel_focus_loss();
  if (GetForegroundWindow() != window_) deliver({WindowEventKind::focus_changed, false});
}

Status Win32AppWindow::require_window() const {
  if (window_ == nullptr || !IsWindow(window_)) return Error{"the window no longer exists"};
  return {};
}

Result<bool> Win32AppWindow::is_visible() {
  if (Status status = require_window(); !status) return status.error();
  return IsWindowVisible(window_) != FALSE;
}

Result<PhysicalSize> Win32AppWindow::outer_size() {
  if (Status status = require_window(); !status) return status.error();
  RECT rect;
  if (!GetWindowRect(window_, &rect)) {
    return Error{os::system_error_text(static_cast<int>(GetLastError()))};
  }
  return PhysicalSize{static_cast<std::uint32_t>(rect.right - rect.left),
                      static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

Status Win32AppWindow::show() {
  if (Status status = require_window(); !status) return status;
  // Shown without activation; focus() activates it.
  SetWindowPos(window_, config_.always_on_top ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return {};
}

Status Win32AppWindow::hide() {
  if (Status status = require_window(); !status) return status;
  // The window stays its thread's active window after the focus went to
  // another program. Hidden while active, Wine would hand it to the window
  // manager, which then places it instead of the program: let it go first.
  if (GetActiveWindow() == window_) {
    deactivating_ = true;  // no loss of focus to report: it is going away
    SetActiveWindow(nullptr);
    deactivating_ = false;
  }
  ShowWindow(window_, SW_HIDE);
  return {};
}

Status Win32AppWindow::focus() {
  if (Status status = require_window(); !status) return status;
  if (!IsWindowVisible(window_)) return {};
  SetForegroundWindow(window_);
  SetFocus(window_);
  return {};
}

Status Win32AppWindow::move(PhysicalPosition position) {
  if (Status status = require_window(); !status) return status;
  if (!SetWindowPos(window_, nullptr, position.x, position.y, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    return Error{os::system_error_text(static_cast<int>(GetLastError()))};
  }
  return {};
}

Result<PhysicalRect> Win32AppWindow::work_area_at(PhysicalPosition point) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
    return Error{os::system_error_text(static_cast<int>(GetLastError()))};
  }
  const RECT& work = info.rcWork;
  return PhysicalRect{{work.left, work.top},
                      {static_cast<std::uint32_t>(std::max(0L, work.right - work.left)),
                       static_cast<std::uint32_t>(std::max(0L, work.bottom - work.top))}};
}

core::WindowControl& Win32AppWindow::control() {
  return *control_;
}

void Win32AppWindow::call_page_function(const std::string& function, const std::string& argument,
                                        std::function<void()> done) {
  (void)function;
  (void)argument;
  // Not from inside the caller: it may be queueing the next call.
  page_calls_done_.push_back(std::move(done));
  PostMessageW(window_, kRunPageCallsDone, 0, 0);
}

}  // namespace vemra::desktop::win32
