#include "os/desktop_notification.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <mutex>

#include "os/win32/notice_icon.hpp"
#include "os/win32/wide_text.hpp"

namespace vemra::os {
namespace {

std::mutex notice_icon_mutex;
HWND notice_owner = nullptr;
UINT notice_id = 0;

}  // namespace

namespace win32 {

void show_notices_from(HWND owner, UINT id) {
  std::lock_guard lock(notice_icon_mutex);
  notice_owner = owner;
  notice_id = id;
}

void stop_showing_notices(HWND owner, UINT id) {
  std::lock_guard lock(notice_icon_mutex);
  if (notice_owner == owner && notice_id == id) notice_owner = nullptr;
}

}  // namespace win32

// The shell shows the notice as a balloon (or a toast) of the program's
// notification-area icon, with the icon's name as the sender: `app_name` has
// no place there.
Status show_desktop_notification(const std::string& app_name, const std::string& title,
                                 const std::string& body) {
  (void)app_name;
  // Held across the call, so the icon is not withdrawn meanwhile.
  std::lock_guard lock(notice_icon_mutex);
  if (notice_owner == nullptr) return Error{"there is no notification-area icon to show it from"};
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = notice_owner;
  data.uID = notice_id;
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_NONE;
  win32::copy_cut(win32::widen(title), data.szInfoTitle);
  // An empty text would take a shown notice away instead of showing one.
  win32::copy_cut(body.empty() ? std::wstring(L" ") : win32::widen(body), data.szInfo);
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) return Error{"the shell did not take the notice"};
  return {};
}

}  // namespace vemra::os
