// The Win32 backend in the real Windows API (under Wine on the virtual
// desktop): images, menus, the message loop, the panel window and the tray.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>

#include "desktop/backend_window.hpp"
#include "desktop/win32/image_file.hpp"
#include "desktop/win32/tray_menu.hpp"
#include "desktop/win32/win32_desktop_app.hpp"
#include "os/desktop_notification.hpp"
#include "os/win32/wide_text.hpp"
#include "support/files.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::win32 {
namespace {

// Tray images are read from the source tree, one PNG per state name.
std::filesystem::path tray_image(const std::string& state) {
  return std::filesystem::path(VEMRA_SOURCE_DIR) / "icons" / "tray" / (state + ".png");
}

std::shared_ptr<Win32DesktopApp> make_app() {
  return std::make_shared<Win32DesktopApp>(ApplicationBuilder{},
                                           context::generated_context(context::EmbeddedAssets{}));
}

// Handles the thread's messages until `condition` holds or two seconds pass.
bool pump_until(const std::function<bool()>& condition, int seconds = 2) {
  // pump_until tests the condition before pumping, so it returns true at once when the condition
  // already holds; it returns false only after the deadline passes with the condition still unmet.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    // A null window handle drains every queued message of this thread, including posted ones that
    // belong to no window.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Sleeping between rounds keeps the wait from spinning while replies come from other
    // processes.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Win32Images, EachTrayImageDecodesToItsRgbaPixels) {
  for (const char* state : {"normal", "offline", "sync-error", "notifications", "timer-active"}) {
    SCOPED_TRACE(state);
    auto app = make_app();  // the imaging component needs COM on the thread
    auto image = read_image_file(tray_image(state));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image.value().width, 32u);
    EXPECT_EQ(image.value().height, 32u);
    // A 32x32 RGBA image is 32 × 32 × 4 = 4096 bytes.
    ASSERT_EQ(image.value().rgba.size(), 32u * 32u * 4u);
    bool opaque = false, clear = false;
    // Starting at index 3 and stepping by 4 visits only the alpha byte of each pixel.
    for (std::size_t i = 3; i < image.value().rgba.size(); i += 4) {
      opaque = opaque || image.value().rgba[i] == 255;
      clear = clear || image.value().rgba[i] == 0;
    }
    // The test needs both fully opaque and fully clear pixels: a decode that dropped alpha would
    // make every pixel 255, and so no pixel would be clear.
    EXPECT_TRUE(opaque && clear) << "the alpha channel was lost";
  }
}

TEST(Win32Images, AMissingFileAndAFileThatIsNoImageGiveTheirReasons) {
  auto app = make_app();
  testing::TempFolder folder;
  const auto missing = folder.path() / "missing.png";
  auto absent = app->load_image_file(missing);
  ASSERT_FALSE(absent);
  // The message must name the missing path, converted to narrow text, together with the operating
  // system's error number.
  EXPECT_NE(absent.error().message.find(os::win32::narrow(missing.native())), std::string::npos)
      << absent.error().message;
  EXPECT_NE(absent.error().message.find("(os error 2)"), std::string::npos)
      << absent.error().message;

  const auto text = folder.path() / "text.png";
  // The file has a .png name but holds plain text, so only decoding can fail, not opening.
  testing::write_text(text, "not a picture");
  auto undecodable = app->load_image_file(text);
  ASSERT_FALSE(undecodable);
  EXPECT_NE(undecodable.error().message.find("not an image this system can decode"),
            std::string::npos)
      << undecodable.error().message;
}

std::string menu_text(HMENU menu, UINT position) {
  // The buffer starts zeroed, so a failed lookup yields an empty string; the 128-character limit
  // truncates longer item texts.
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return os::win32::narrow(text);
}

TEST(Win32Menus, ItemsKeepTheirOrderTextsAndEnabledState) {
  auto app = make_app();
  std::vector<std::shared_ptr<MenuItem>> items;
  for (const MenuItemSpec& spec : {MenuItemSpec{"open", "Abrir Vemra", true, std::nullopt},
                                   MenuItemSpec{"settings", "Configurações", false, std::nullopt},
                                   MenuItemSpec{"quit", "Sair", true, std::nullopt}}) {
    items.push_back(app->create_menu_item(spec).value());
  }
  auto menu = app->create_menu(items);
  ASSERT_TRUE(menu) << menu.error().message;
  auto* win32_menu = dynamic_cast<Win32TrayMenu*>(menu.value().get());
  ASSERT_NE(win32_menu, nullptr);
  HMENU handle = win32_menu->handle();
  ASSERT_EQ(GetMenuItemCount(handle), 3);
  EXPECT_EQ(menu_text(handle, 0), "Abrir Vemra");
  EXPECT_EQ(menu_text(handle, 1), "Configurações");
  EXPECT_EQ(menu_text(handle, 2), "Sair");
  // The second item was created with its enabled flag false, so its state must carry MF_GRAYED;
  // the third was enabled and must not.
  EXPECT_EQ(GetMenuState(handle, 1, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(handle, 2, MF_BYPOSITION) & MF_GRAYED, 0u);
  // Command id 3 maps back to the third item's id, the value the tray code receives when that item
  // is chosen.
  EXPECT_EQ(win32_menu->item_id(3), "quit");
  EXPECT_EQ(win32_menu->item_id(0), "");  // the menu closed without a choice
}

TEST(Win32Loop, ClosuresFromOtherThreadsRunOnTheLoopInTheirOrderUntilExit) {
  auto app = make_app();
  const auto loop_thread = std::this_thread::get_id();
  std::vector<int> seen;
  bool all_on_loop = true;
  std::vector<std::thread> posters;
  // Two threads each post 100 closures whose values are thread * 1000 + i, so a value tells which
  // poster sent it and in what position.
  for (int thread = 0; thread < 2; ++thread) {
    posters.emplace_back([&, thread] {
      for (int i = 0; i < 100; ++i) {
        app->post([&, value = thread * 1000 + i] {
          all_on_loop = all_on_loop && std::this_thread::get_id() == loop_thread;
          seen.push_back(value);
          // The 200th closure to run ends the loop, so run_loop_until_exit returns only after
          // every posted closure has run.
          if (seen.size() == 200) app->exit(0);
        });
      }
    });
  }
  // Every closure is queued before the loop starts, so the test checks that queued work survives
  // until the loop drains it.
  for (auto& poster : posters) poster.join();
  app->run_loop_until_exit();
  EXPECT_TRUE(all_on_loop);
  ASSERT_EQ(seen.size(), 200u);
  // next holds the value each poster's following closure must have; value / 1000 picks the poster.
  // For example, 1003 selects index 1 and must follow 1002. Only the order within each poster is
  // checked, not how the two posters interleave.
  int next[2] = {0, 1000};
  for (int value : seen) {
    int& expected = next[value / 1000];
    EXPECT_EQ(value, expected);
    expected = value + 1;
  }
}

TEST(Win32Panel, TheContextsPanelIsAHiddenTopMostToolPopupOfItsSize) {
  auto app = make_app();
  app->on_loop_ready();
  HWND panel = app->window_handle("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(IsWindowVisible(panel));
  const LONG style = GetWindowLongW(panel, GWL_STYLE);
  const LONG ex_style = GetWindowLongW(panel, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_POPUP, WS_POPUP);
  // The panel has neither a caption nor a resizing frame.
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0);
  // The tool-window style keeps the panel off the taskbar, and topmost keeps it above ordinary
  // windows.
  EXPECT_EQ(ex_style & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);

  auto window = app->find_window("panel");
  ASSERT_NE(window, nullptr);
  // 360x540 is the panel's size at 96 DPI, the same size the 100 percent DPI case below expects.
  EXPECT_EQ(window->outer_size().value(), (PhysicalSize{360, 540}));
  EXPECT_EQ(window->is_visible().value(), false);
  // After the move, GetWindowRect must report exactly this corner, so move places the window's
  // outer corner.
  ASSERT_TRUE(window->move({1620, 492}));
  RECT rect;
  GetWindowRect(panel, &rect);
  EXPECT_EQ(rect.left, 1620);
  EXPECT_EQ(rect.top, 492);
  ASSERT_TRUE(window->show());
  EXPECT_EQ(window->is_visible().value(), true);
  ASSERT_TRUE(window->hide());
  EXPECT_EQ(window->is_visible().value(), false);
}

// The scale each display reports is its own DPI over 96: VEMRA_DISPLAY_DPI
// names the DPI of the prefix the test runs in (96 unless set).
TEST(Win32Panel, EachDisplaysScaleIsItsDpiOver96) {
  const char* dpi = std::getenv("VEMRA_DISPLAY_DPI");
  // For example, VEMRA_DISPLAY_DPI=144 gives 144 / 96 = 1.5; when the variable is unset the scale
  // is 1.0.
  const double expected = (dpi != nullptr ? std::atof(dpi) : 96.0) / 96.0;
  auto app = make_app();
  app->on_loop_ready();
  auto window = std::dynamic_pointer_cast<BackendWindow>(app->find_window("panel"));
  ASSERT_NE(window, nullptr);
  core::WindowControl& control = window->control();
  const auto monitors = control.monitors();
  ASSERT_FALSE(monitors.empty());
  // Every monitor is expected to report the same scale because the prefix has a single DPI
  // setting.
  for (const auto& monitor : monitors) EXPECT_EQ(monitor.scale_factor, expected) << monitor.name;
  ASSERT_TRUE(control.primary_monitor());
  EXPECT_EQ(control.primary_monitor()->scale_factor, expected);
  EXPECT_EQ(control.state().scale_factor, expected);
}

// The screen's work area as Windows keeps it for the primary monitor, at a
// point on it and at one far beyond every monitor (the nearest is taken).
TEST(Win32Panel, TheWorkAreaAtAPointIsItsMonitorsLessTheTaskBars) {
  auto app = make_app();
  app->on_loop_ready();
  auto window = app->find_window("panel");
  ASSERT_NE(window, nullptr);
  RECT work;
  // SPI_GETWORKAREA gives the primary monitor's area minus the taskbars.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const PhysicalRect expected{{work.left, work.top},
                              {static_cast<std::uint32_t>(work.right - work.left),
                               static_cast<std::uint32_t>(work.bottom - work.top)}};
  EXPECT_GT(expected.size.width, 0u);
  // RECT right and bottom edges are exclusive, so subtracting 1 puts the first point on the work
  // area's last pixel; the second point lies far outside every monitor.
  for (PhysicalPosition point : {PhysicalPosition{work.right - 1, work.bottom - 1},
                                 PhysicalPosition{work.right + 5000, work.bottom + 5000}}) {
    auto area = window->work_area_at(point);
    ASSERT_TRUE(area) << area.error().message;
    EXPECT_EQ(area.value(), expected) << point.x << "," << point.y;
  }
}

TEST(Win32Panel, LosingTheFocusToAnotherWindowIsReportedAndGainingItToo) {
  auto app = make_app();
  app->on_loop_ready();
  auto window = app->find_window("panel");
  ASSERT_NE(window, nullptr);
  std::vector<bool> focus;
  window->watch_events([&](const WindowEvent& event) {
    // Only focus_changed events are recorded, in the order they arrive, so focus.back() is the
    // latest state.
    if (event.kind == WindowEventKind::focus_changed) focus.push_back(event.focused);
  });
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(window->focus());
  ASSERT_TRUE(pump_until([&] { return !focus.empty(); }));
  EXPECT_EQ(focus.back(), true);

  // STATIC is a window class the system registers itself, so no class needs registering to make a
  // visible foreign window.
  HWND other = CreateWindowExW(0, L"STATIC", L"Outra", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                               200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  // Activating the other window takes the foreground from the panel, which must then report that
  // it lost focus.
  SetForegroundWindow(other);
  EXPECT_TRUE(pump_until([&] { return focus.back() == false; }));
  DestroyWindow(other);
}

// suggested is the rectangle handed to WM_DPICHANGED; expected is where the panel must end up and
// how large it must be.
struct DpiCase {
  const char* name;
  UINT dpi;
  RECT suggested;
  RECT expected;
};

class PanelDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(PanelDpi, ADisplayOfAnotherScaleResizesThePanelAtTheSuggestedCorner) {
  const DpiCase& c = GetParam();
  auto app = make_app();
  app->on_loop_ready();
  HWND panel = app->window_handle("panel");
  ASSERT_NE(panel, nullptr);
  // WM_DPICHANGED carries the new X and Y DPI in the two words of wParam and a pointer to the
  // suggested RECT in lParam. SendMessageW returns only after the handler has run, so the
  // rectangle can be read straight afterwards.
  SendMessageW(panel, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
               reinterpret_cast<LPARAM>(&c.suggested));
  RECT rect{};
  GetWindowRect(panel, &rect);
  EXPECT_EQ(rect.left, c.expected.left);
  EXPECT_EQ(rect.top, c.expected.top);
  EXPECT_EQ(rect.right - rect.left, c.expected.right - c.expected.left);
  EXPECT_EQ(rect.bottom - rect.top, c.expected.bottom - c.expected.top);
}

// The cases keep the suggested top-left corner but size the panel from its own 360x540 times DPI /
// 96, not from the suggested size. At 144 DPI the result is 540x810, replacing a suggested
// 360x540; at 120 DPI it is 450x675; at 96 DPI it is 360x540.
INSTANTIATE_TEST_SUITE_P(
    Win32Panel, PanelDpi,
    ::testing::Values(DpiCase{"150 percent", 144, {100, 200, 460, 740}, {100, 200, 640, 1010}},
                      DpiCase{"125 percent", 120, {10, 20, 550, 830}, {10, 20, 460, 695}},
                      DpiCase{"100 percent", 96, {0, 0, 450, 675}, {0, 0, 360, 540}}),
    vemra::testing::RowName{});

TEST(Win32Tray, AnIconIsAddedAndTakesANewImageAndTooltip) {
  auto app = make_app();
  auto normal = app->load_image_file(tray_image("normal"));
  ASSERT_TRUE(normal) << normal.error().message;
  TrayIconSpec spec;
  spec.id = "main";
  spec.image = normal.value();
  spec.tooltip = "Vemra Tandem";
  auto icon = app->create_tray_icon(spec);
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_EQ(app->find_tray_icon("main"), icon.value());
  auto offline = app->load_image_file(tray_image("offline"));
  EXPECT_TRUE(icon.value()->set_image(offline.value()));
  // A tooltip 200 characters long followed by multibyte text must still be accepted.
  EXPECT_TRUE(icon.value()->set_tooltip(std::string(200, 'x') + "\xF0\x9F\x98\x80"));
  // An empty Image is refused.
  EXPECT_FALSE(icon.value()->set_image(Image{}));
}

// The texts of the shown tooltips of other programs: the shell's balloons.
std::vector<std::wstring> shown_balloon_texts() {
  // The lambda captures nothing, so it converts to the enumeration callback; the result vector
  // reaches it through the LPARAM.
  std::vector<std::wstring> texts;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        wchar_t class_name[64] = {};
        GetClassNameW(window, class_name, 64);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // Tooltips owned by this process are skipped, so only tooltips drawn by the shell count as
        // balloons.
        if (std::wstring(class_name) != TOOLTIPS_CLASSW || !IsWindowVisible(window) ||
            process == GetCurrentProcessId()) {
          return TRUE;
        }
        wchar_t text[512] = {};
        DWORD_PTR copied = 0;
        // The timeout bounds the wait at two seconds if the tooltip's owner does not answer; on
        // failure the zeroed buffer adds an empty text.
        SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                            2000, &copied);
        reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST(Win32Tray, DesktopNoticesAreShownFromTheIconAndRefusedWithoutOne) {
  // Before any tray icon exists, a notice is refused with this exact reason.
  auto refused = os::show_desktop_notification("Vemra Tandem", "Aviso", "Sem ícone");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "there is no notification-area icon to show it from");

  auto app = make_app();
  TrayIconSpec spec;
  spec.id = "main";
  spec.image = app->load_image_file(tray_image("normal")).value();
  spec.tooltip = "Vemra Tandem";
  auto icon = app->create_tray_icon(spec);
  ASSERT_TRUE(icon) << icon.error().message;
  // Past the balloon's limit of 255 units: the end is cut off.
  const std::string body =
      "Sem atividade há 7 min — pausamos o apontamento em \"Casa Nova\"." + std::string(300, '.');
  auto shown =
      os::show_desktop_notification("Vemra Tandem", "Apontamento pausado automaticamente", body);
  ASSERT_TRUE(shown) << shown.error().message;
  // The body is widened before cutting because the limit counts UTF-16 units; characters such as
  // "—" take one unit each.
  const std::wstring expected = os::win32::widen(body).substr(0, 255);
  auto balloon_shown = [&] {
    for (const auto& text : shown_balloon_texts()) {
      if (text == expected) return true;
    }
    return false;
  };
  EXPECT_TRUE(pump_until(balloon_shown, 10)) << "no balloon of the icon shows the body";

  // The icon is released before the app, and a notice asked for afterwards must be refused again.
  icon.value().reset();
  app.reset();
  auto gone = os::show_desktop_notification("Vemra Tandem", "Aviso", "Depois do ícone");
  EXPECT_FALSE(gone) << "a notice was taken after the icon went";
}

}  // namespace
}  // namespace vemra::desktop::win32
