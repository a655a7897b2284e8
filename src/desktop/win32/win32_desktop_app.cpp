#include "desktop/win32/win32_desktop_app.hpp"

#include <objbase.h>

#include <utility>

#include "desktop/win32/app_window.hpp"
#include "desktop/win32/image_file.hpp"
#include "desktop/win32/tray.hpp"
#include "desktop/win32/window_class.hpp"
#include "os/system_error.hpp"

namespace vemra::desktop::win32 {
namespace {

constexpr UINT kRunPostedTasks = WM_APP + 1;
constexpr const wchar_t* kMessageClass = L"VemraTandemMessages";

}  // namespace

Win32DesktopApp::Win32DesktopApp(ApplicationBuilder builder, context::AppContext context)
    : DesktopApp(std::move(builder), std::move(context)) {
  // The imaging component is a COM server; S_FALSE means this thread had it already.
  com_initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  const wchar_t* class_name = register_window_class(kMessageClass, &message_procedure);
  message_window_ = create_owned_window(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, this);
  if (message_window_ == nullptr) {
    loop_status_ = Error{"cannot create the message window: " +
                         os::system_error_text(static_cast<int>(GetLastError()))};
  }
}

Win32DesktopApp::~Win32DesktopApp() {
  if (message_window_ != nullptr) DestroyWindow(message_window_);
  if (com_initialized_) CoUninitialize();
}

// Every window the portable layer keeps was made by create_window_impl.
HWND Win32DesktopApp::window_handle(const std::string& label) const {
  auto* window = static_cast<Win32AppWindow*>(backend_window(label));
  return window == nullptr ? nullptr : window->handle();
}

void Win32DesktopApp::post_impl(std::function<void()> task) {
  {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  // One message runs every task queued by then, so a message the queue had no
  // room for is made up by the next.
  PostMessageW(message_window_, kRunPostedTasks, 0, 0);
}

void Win32DesktopApp::run_posted_tasks() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(tasks_mutex_);
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

LRESULT CALLBACK Win32DesktopApp::message_procedure(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) {
  keep_window_owner(window, message, lparam);
  if (message == kRunPostedTasks) {
    if (auto* app = window_owner<Win32DesktopApp>(window)) app->run_posted_tasks();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32DesktopApp::run_loop_impl() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32DesktopApp::quit_loop_impl() {
  PostQuitMessage(0);
}

std::string Win32DesktopApp::message_channel_impl() const {
  // The channel of the system web view's page host, which this build lacks.
  return "window.chrome && window.chrome.webview";
}

Result<std::shared_ptr<BackendWindow>> Win32DesktopApp::create_window_impl(
    const context::WindowConfig& config, const std::string& page_script, const std::string& url) {
  // Without a page host there is no page to give the script and the address to.
  (void)page_script;
  (void)url;
  auto window = Win32AppWindow::create(config, context().default_window_icon);
  if (!window) return window.error();
  return std::shared_ptr<BackendWindow>(window.value());
}

Result<std::shared_ptr<BackendMenuItem>> Win32DesktopApp::create_menu_item_impl(
    const MenuItemSpec& spec) {
  return win32::create_menu_item(spec);
}

Result<std::shared_ptr<BackendMenu>> Win32DesktopApp::create_menu_impl(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items) {
  return win32::create_menu(items);
}

Result<std::shared_ptr<BackendTrayIcon>> Win32DesktopApp::create_tray_icon_impl(TrayIconSpec spec) {
  // A click on the icon may be what took the focus from a window: its loss
  // is reported after the click.
  return win32::create_tray_icon(*this, std::move(spec), [this] {
    for (const auto& [label, window] : windows()) {
      static_cast<Win32AppWindow&>(*window).report_focus_loss();
    }
  });
}

Result<Image> Win32DesktopApp::load_image_file_impl(const std::filesystem::path& path) {
  return read_image_file(path);
}

}  // namespace vemra::desktop::win32
