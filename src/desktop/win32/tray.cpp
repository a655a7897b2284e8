/*
 * Puts icons in the Windows notification area and turns the shell's callbacks into tray events and
 * menu choices. Each icon owns a hidden window, and the shell posts its callbacks to that window.
 * The window's procedure finds the icon and maps pointer messages through a table into reported
 * events; menu gestures open the popup menu. A TaskbarCreated broadcast makes the icon add itself
 * again. tray_icon_rect asks the shell where the icon is, and otherwise looks for the window under
 * the pointer.
 */
#include "desktop/win32/tray.hpp"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/win32/icon_handle.hpp"
#include "desktop/win32/tray_menu.hpp"
#include "desktop/win32/window_class.hpp"
#include "os/system_error.hpp"
#include "os/win32/notice_icon.hpp"
#include "os/win32/wide_text.hpp"

namespace vemra::desktop::win32 {
namespace {

constexpr const wchar_t* kOwnerClass = L"VemraTandemTrayOwner";
// The message the shell posts to the owner window for every event on the icon.
constexpr UINT kTrayCallback = WM_APP + 2;
// Together with the owner window, this id names the icon to the shell, to the notices and to
// tray_icon_rect.
constexpr UINT kIconId = 1;

// What the icon's callbacks (version 4) report of the pointer.
struct PointerMessage {
  UINT message;
  TrayEventKind kind;
  MouseButton button;
  ButtonState state;
};
// on_callback searches this table in order. Pointer moves and the popup's opening and closing
// involve no button, so they carry left and up.
constexpr PointerMessage kPointerMessages[] = {
    {WM_LBUTTONDOWN, TrayEventKind::click, MouseButton::left, ButtonState::down},
    {WM_LBUTTONUP, TrayEventKind::click, MouseButton::left, ButtonState::up},
    {WM_LBUTTONDBLCLK, TrayEventKind::double_click, MouseButton::left, ButtonState::down},
    {WM_RBUTTONDOWN, TrayEventKind::click, MouseButton::right, ButtonState::down},
    {WM_RBUTTONUP, TrayEventKind::click, MouseButton::right, ButtonState::up},
    {WM_RBUTTONDBLCLK, TrayEventKind::double_click, MouseButton::right, ButtonState::down},
    {WM_MBUTTONDOWN, TrayEventKind::click, MouseButton::middle, ButtonState::down},
    {WM_MBUTTONUP, TrayEventKind::click, MouseButton::middle, ButtonState::up},
    {WM_MBUTTONDBLCLK, TrayEventKind::double_click, MouseButton::middle, ButtonState::down},
    {WM_MOUSEMOVE, TrayEventKind::pointer_moved, MouseButton::left, ButtonState::up},
    {NIN_POPUPOPEN, TrayEventKind::pointer_entered, MouseButton::left, ButtonState::up},
    {NIN_POPUPCLOSE, TrayEventKind::pointer_left, MouseButton::left, ButtonState::up},
};

// What the icon's callbacks (version 4) report for its menu: a selection with
// the left button or the keyboard is the primary gesture, a request for the
// context menu the secondary one.
std::optional<MenuGesture> menu_gesture_of(UINT event) {
  if (event == NIN_SELECT || event == NIN_KEYSELECT) return MenuGesture::primary;
  if (event == WM_CONTEXTMENU) return MenuGesture::secondary;
  return std::nullopt;
}

std::string last_error_text() {
  return os::system_error_text(static_cast<int>(GetLastError()));
}

// The pixels fill the image's size: what fails is the system making the icon.
std::string no_icon_text() {
  return "cannot make the tray icon's image: " + last_error_text();
}

class Win32TrayIcon final : public BackendTrayIcon {
 public:
  Win32TrayIcon(App& app, TrayIconSpec spec, std::shared_ptr<Win32TrayMenu> menu,
                std::function<void()> after_click)
      : BackendTrayIcon(app, std::move(spec)),
        menu_(std::move(menu)),
        after_click_(std::move(after_click)) {}

  // The icon leaves the shell while its owner window still exists, since NIM_DELETE finds it by
  // that window and id. The image is destroyed last, after the shell no longer shows it.
  ~Win32TrayIcon() override {
    if (owner_ != nullptr) os::win32::stop_showing_notices(owner_, kIconId);
    if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
    if (owner_ != nullptr) {
      SetWindowLongPtrW(owner_, GWLP_USERDATA, 0);
      DestroyWindow(owner_);
    }
    if (data_.hIcon != nullptr) DestroyIcon(data_.hIcon);
  }

  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  Status add() {
    HICON icon = icon_from_image(spec().image);
    // The image is made first, so a bad image fails before any window exists.
    if (icon == nullptr) return Error{no_icon_text()};
    // A hidden top-level window: it receives the icon's callbacks and is made
    // foreground while the menu is open, which a message-only window cannot be.
    const wchar_t* class_name = register_window_class(kOwnerClass, &procedure);
    owner_ =
        create_owned_window(WS_EX_TOOLWINDOW, class_name, L"", WS_POPUP, 0, 0, 0, 0, nullptr, this);
    if (owner_ == nullptr) {
      DestroyIcon(icon);
      return Error{"cannot create the tray icon's window: " + last_error_text()};
    }
    // Explorer broadcasts this registered message when the taskbar is recreated; procedure
    // compares each message against it.
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    data_.cbSize = sizeof data_;
    data_.hWnd = owner_;
    data_.uID = kIconId;
    // NIF_SHOWTIP makes the shell show the standard tooltip, which version 4 icons otherwise leave
    // to the program.
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data_.uCallbackMessage = kTrayCallback;
    data_.hIcon = icon;
    os::win32::copy_cut(os::win32::widen(spec().tooltip), data_.szTip);
    return add_to_shell();
  }

  Status set_tooltip(const std::string& text) override {
    os::win32::copy_cut(os::win32::widen(text), data_.szTip);
    if (!modify(NIF_TIP | NIF_SHOWTIP))
      return Error{"the tray icon's tooltip could not be changed"};
    return {};
  }

 protected:
  Status set_image_impl(const Image& image) override {
    HICON icon = icon_from_image(image);
    if (icon == nullptr) return Error{no_icon_text()};
    // The old image is kept until the shell has taken the new one. A failed change therefore
    // leaves the icon showing the old image and destroys the new one.
    HICON old = data_.hIcon;
    data_.hIcon = icon;
    if (!modify(NIF_ICON)) {
      data_.hIcon = old;
      DestroyIcon(icon);
      return Error{"the tray icon's image could not be changed"};
    }
    DestroyIcon(old);
    return {};
  }

 private:
  Status add_to_shell() {
    // Works on a copy so the version set for NIM_SETVERSION never enters data_, which modify and a
    // later re-add copy again.
    NOTIFYICONDATAW data = data_;
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return Error{"the tray icon could not be added"};
    added_ = true;
    // Version 4 makes each callback carry the event in lparam's low word and the pointer in
    // wparam, which is how procedure decodes them.
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    os::win32::show_notices_from(owner_, kIconId);
    return {};
  }

  bool modify(UINT flags) {
    // A copy, so the flags of one change do not replace the full set in data_ that add_to_shell
    // needs when re-adding.
    NOTIFYICONDATAW data = data_;
    data.uFlags = flags;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    keep_window_owner(window, message, lparam);
    auto* self = window_owner<Win32TrayIcon>(window);
    if (self != nullptr && message == kTrayCallback) {
      self->on_callback(LOWORD(lparam), POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
      return 0;
    }
    // RegisterWindowMessageW returns 0 on failure; the zero check keeps message 0 from being taken
    // as the broadcast.
    if (self != nullptr && self->taskbar_created_ != 0 && message == self->taskbar_created_) {
      // The shell started again and lost its icons.
      self->added_ = false;
      (void)self->add_to_shell();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  void on_callback(UINT event, POINT anchor) {
    // Pointer messages are reported as events. Anything else may be a menu gesture, and opens_menu
    // decides whether this icon's menu answers it.
    for (const PointerMessage& pointer : kPointerMessages) {
      if (pointer.message == event)
        return dispatch(pointer.kind, pointer.button, pointer.state, anchor);
    }
    const auto gesture = menu_gesture_of(event);
    if (gesture && opens_menu(*gesture)) open_menu(anchor);
  }

  void dispatch(TrayEventKind kind, MouseButton button, ButtonState state, POINT anchor) {
    report(event_of(kind, button, state, anchor));
    // Only the release of a single click runs after_click_, after the event has been reported;
    // presses and double clicks do not.
    if (kind == TrayEventKind::click && state == ButtonState::up && after_click_) after_click_();
  }

  TrayEvent event_of(TrayEventKind kind, MouseButton button, ButtonState state,
                     POINT anchor) const {
    const RECT rect = tray_icon_rect(owner_, kIconId, anchor);
    TrayEvent event;
    event.kind = kind;
    event.button = button;
    event.button_state = state;
    // A rectangle whose right or bottom lies before its left or top gives a zero width or height,
    // not a wrapped huge one.
    event.rect = {PhysicalPosition{rect.left, rect.top},
                  PhysicalSize{static_cast<std::uint32_t>(std::max(0L, rect.right - rect.left)),
                               static_cast<std::uint32_t>(std::max(0L, rect.bottom - rect.top))}};
    event.pointer = PhysicalPosition{anchor.x, anchor.y};
    return event;
  }

  void open_menu(POINT anchor) {
    // The menu closes when the user clicks elsewhere only if its owner is in front.
    SetForegroundWindow(owner_);
    // TPM_RETURNCMD makes TrackPopupMenuEx return the chosen command, or 0 when the menu is
    // dismissed, instead of posting WM_COMMAND. TPM_NONOTIFY keeps menu notifications away from
    // the owner.
    UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN;
    flags |= GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(menu_->handle(), flags, anchor.x, anchor.y, owner_, nullptr));
    // An empty message posted to the owner after the menu returns lets a later menu from this icon
    // dismiss properly.
    PostMessageW(owner_, WM_NULL, 0, 0);
    const std::string item = menu_->item_id(command);
    // Command 0 and any unknown command give an empty id, so no item is reported as chosen.
    if (!item.empty()) menu_item_chosen(item);
  }

  std::shared_ptr<Win32TrayMenu> menu_;
  std::function<void()> after_click_;
  HWND owner_ = nullptr;
  NOTIFYICONDATAW data_{};
  UINT taskbar_created_ = 0;
  bool added_ = false;
};

// Whether a window may be the one showing the icon: visible, not a tooltip
// (the shell shows the icon's own tooltip under the pointer) and not one of
// this program's windows.
bool may_show_icon(HWND window) {
  if (!IsWindowVisible(window)) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) return false;
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, static_cast<int>(std::size(class_name)));
  return std::wstring_view(class_name) != TOOLTIPS_CLASSW;
}

// The deepest window at `point` among those that may show the icon.
HWND icon_window_at(POINT point) {
  // Walks the top-level windows from the top of the z-order and takes the first one that qualifies
  // and contains the point.
  for (HWND top = GetTopWindow(nullptr); top != nullptr; top = GetWindow(top, GW_HWNDNEXT)) {
    RECT rect;
    if (!may_show_icon(top) || !GetWindowRect(top, &rect) || !PtInRect(&rect, point)) continue;
    HWND found = top;
    for (;;) {
      POINT local = point;
      ScreenToClient(found, &local);
      HWND child = ChildWindowFromPointEx(found, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
      // ChildWindowFromPointEx returns the window itself when no child holds the point, which ends
      // the descent.
      if (child == nullptr || child == found) break;
      found = child;
    }
    return found;
  }
  return nullptr;
}

}  // namespace

RECT tray_icon_rect(HWND owner, UINT id, POINT anchor) {
  NOTIFYICONIDENTIFIER icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = owner;
  icon.uID = id;
  RECT rect{};
  if (SUCCEEDED(Shell_NotifyIconGetRect(&icon, &rect))) return rect;
  if (HWND under = icon_window_at(anchor); under != nullptr && GetWindowRect(under, &rect)) {
    return rect;
  }
  // When nothing answers, the icon is taken as an empty rectangle at the anchor, such as
  // (300,1050)-(300,1050).
  return RECT{anchor.x, anchor.y, anchor.x, anchor.y};
}

Result<std::shared_ptr<BackendMenuItem>> create_menu_item(const MenuItemSpec& spec) {
  return std::shared_ptr<BackendMenuItem>(std::make_shared<Win32TrayMenuItem>(spec));
}

Result<std::shared_ptr<BackendMenu>> create_menu(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items) {
  auto menu = std::make_shared<Win32TrayMenu>(items_as<Win32TrayMenuItem>(items));
  if (menu->handle() == nullptr) return Error{"cannot create the menu: " + last_error_text()};
  return std::shared_ptr<BackendMenu>(menu);
}

Result<std::shared_ptr<BackendTrayIcon>> create_tray_icon(App& app, TrayIconSpec spec,
                                                          std::function<void()> after_click) {
  // The menu is read before spec is moved into the icon; the cast relies on create_menu having
  // made it, and the pointer stays null when spec has no menu.
  auto menu = std::static_pointer_cast<Win32TrayMenu>(spec.menu);
  auto icon = std::make_shared<Win32TrayIcon>(app, std::move(spec), std::move(menu),
                                              std::move(after_click));
  if (Status status = icon->add(); !status) return status.error();
  return std::shared_ptr<BackendTrayIcon>(icon);
}

}  // namespace vemra::desktop::win32
