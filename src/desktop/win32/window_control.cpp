#include "desktop/win32/window_control.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellscalingapi.h>

#include "desktop/win32/app_window.hpp"
#include "os/win32/wide_text.hpp"

namespace vemra::desktop::win32 {
namespace {

PhysicalSize size_of(const RECT& rect) {
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

std::optional<core::MonitorInfo> monitor_info(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  // The display's own setting, which the per-monitor aware program scales by.
  UINT dpi_x = 0, dpi_y = 0;
  double scale = 1.0;
  if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0) {
    scale = dpi_x / 96.0;
  }
  return core::MonitorInfo{os::win32::narrow(info.szDevice),
                           {info.rcMonitor.left, info.rcMonitor.top},
                           size_of(info.rcMonitor),
                           scale};
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  if (auto info = monitor_info(monitor)) {
    reinterpret_cast<std::vector<core::MonitorInfo>*>(list)->push_back(*info);
  }
  return TRUE;
}

// Whether the user's apps are set to the dark theme.
bool prefers_dark_theme() {
  DWORD light = 1, size = sizeof light;
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return status == ERROR_SUCCESS && light == 0;
}

}  // namespace

std::string Win32WindowControl::label() const {
  return window_.label();
}

core::WindowState Win32WindowControl::state() {
  core::WindowState s;
  HWND hwnd = window_.handle();
  const context::WindowConfig& config = window_.config();
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring title(static_cast<std::size_t>(length > 0 ? length + 1 : 1), L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
  s.title = os::win32::narrow(title);
  RECT outer{}, client{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  s.outer_position = {outer.left, outer.top};
  s.outer_size = size_of(outer);
  s.inner_position = {origin.x, origin.y};
  s.inner_size = size_of(client);
  if (auto monitor = monitor_info(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST))) {
    s.scale_factor = monitor->scale_factor;
  }
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  s.visible = IsWindowVisible(hwnd) != FALSE;
  s.focused = GetForegroundWindow() == hwnd;
  s.decorated = (style & WS_CAPTION) == WS_CAPTION;
  s.resizable = config.resizable;
  s.maximized = IsZoomed(hwnd) != FALSE;
  s.minimized = IsIconic(hwnd) != FALSE;
  s.fullscreen = false;
  s.always_on_top = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  s.maximizable = config.maximizable;
  s.minimizable = config.minimizable;
  s.closable = config.closable;
  s.enabled = IsWindowEnabled(hwnd) != FALSE;
  s.theme = prefers_dark_theme() ? "dark" : "light";
  return s;
}

bool Win32WindowControl::pointer_pressed() {
  return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void Win32WindowControl::start_dragging_impl() {
  // The system moves the window as if its caption had been pressed.
  ReleaseCapture();
  SendMessageW(window_.handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Win32WindowControl::toggle_maximize_impl() {
  ShowWindow(window_.handle(), IsZoomed(window_.handle()) ? SW_RESTORE : SW_MAXIMIZE);
}

PhysicalPosition Win32WindowControl::cursor_position() {
  POINT point{0, 0};
  GetCursorPos(&point);
  return {point.x, point.y};
}

std::vector<core::MonitorInfo> Win32WindowControl::monitors() {
  std::vector<core::MonitorInfo> list;
  EnumDisplayMonitors(nullptr, nullptr, &add_monitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

std::optional<core::MonitorInfo> Win32WindowControl::current_monitor() {
  return monitor_info(MonitorFromWindow(window_.handle(), MONITOR_DEFAULTTONULL));
}

std::optional<core::MonitorInfo> Win32WindowControl::primary_monitor() {
  return monitor_info(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

}  // namespace vemra::desktop::win32
