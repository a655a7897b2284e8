/*
 * Checks the tray menu and tray icon handlers against a fake app with an optional panel window,
 * where every call goes into a log. The menu handler matches ids exactly. settings emits a
 * navigation event and brings the panel forward, open opens the web office address, and quit exits
 * with code 0. The icon handler acts only on a left-button release of a plain click: it places a
 * hidden panel above the icon and then toggles it. With no panel window, neither handler does
 * anything.
 */
#include "lib/tray_handlers.hpp"

#include <gtest/gtest.h>

#include "support/fake_desktop.hpp"
#include "support/row_name.hpp"

namespace vemra::shell {
namespace {

using desktop::ButtonState;
using desktop::MouseButton;
using desktop::PhysicalPosition;
using desktop::TrayEvent;
using desktop::TrayEventKind;
using testing::CallLog;
using testing::FakeApp;

// Builds a tray event for the main icon. The rect's corner, 1800,1040, differs from the pointer,
// 1810,1050, so the logs show which of the two places the panel. The kind defaults to a plain
// click.
TrayEvent click(MouseButton button, ButtonState state, TrayEventKind kind = TrayEventKind::click) {
  TrayEvent event;
  event.id = "main";
  event.kind = kind;
  event.button = button;
  event.button_state = state;
  event.rect = {PhysicalPosition{1800, 1040}, {32, 30}};
  event.pointer = PhysicalPosition{1810, 1050};
  return event;
}

TEST(OnTrayMenuEvent, SettingsNavigatesFirstThenShowsAndFocusesWithoutMoving) {
  FakeApp app;
  auto panel = app.add_window("panel");
  on_tray_menu_event(app, "settings");
  // The navigation event goes out before the panel is shown, and the panel keeps its position.
  EXPECT_EQ(*app.log, (CallLog{"emit vemra://navigate \"settings\"", "panel.show", "panel.focus"}));
  EXPECT_FALSE(panel->position);
}

TEST(OnTrayMenuEvent, SettingsIgnoresEveryFailure) {
  FakeApp app;
  auto panel = app.add_window("panel");
  app.fail_emit = "no listeners";
  panel->fail_show = "cannot show";
  // Each failure is ignored, and the remaining calls still happen.
  on_tray_menu_event(app, "settings");
  EXPECT_EQ(*app.log, (CallLog{"emit vemra://navigate \"settings\"", "panel.show", "panel.focus"}));
}

TEST(OnTrayMenuEvent, SettingsWithoutAPanelSendsNothing) {
  FakeApp app;
  // With no panel, even the navigation event is not sent.
  on_tray_menu_event(app, "settings");
  EXPECT_TRUE(app.log->empty());
}

class OpenWebOffice : public ::testing::TestWithParam<bool> {};

TEST_P(OpenWebOffice, OpensTheWebOfficeAndLeavesThePanel) {
  FakeApp app;
  app.add_window("panel");
  if (GetParam()) app.fail_open_url = "no browser";
  on_tray_menu_event(app, "open");
  // Only the address is opened, whether that succeeds or not; the panel is not touched.
  EXPECT_EQ(*app.log, (CallLog{std::string("open_url ") + WEB_OFFICE_ADDRESS}));
}

INSTANTIATE_TEST_SUITE_P(OnTrayMenuEvent, OpenWebOffice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "browser_fails" : "browser_opens");
                         });

TEST(OnTrayMenuEvent, QuitExitsWithZeroAndOtherIdsDoNothing) {
  FakeApp app;
  app.add_window("panel");
  // Ids that differ by case or by a trailing space, the empty id and an unknown id are all
  // ignored.
  for (const char* id : {"Quit", "", "about", "settings "}) on_tray_menu_event(app, id);
  EXPECT_TRUE(app.log->empty());
  on_tray_menu_event_once(app, "quit");
  EXPECT_EQ(app.exit_code, 0);
}

TEST(OnTrayIconEvent, LeftReleaseOnAHiddenPanelPlacesItAboveTheIconThenShowsIt) {
  FakeApp app;
  app.add_window("panel");
  on_tray_icon_event(app, click(MouseButton::left, ButtonState::up));
  // The panel is anchored on the rect's corner, so a 360 × 540 panel goes to 1800 − 180 = 1620 and
  // 1040 − 548 = 492. Visibility is read twice: once to decide whether to place the panel, and
  // again inside the toggle.
  EXPECT_EQ(*app.log,
            (CallLog{"panel.is_visible", "panel.outer_size", "panel.work_area_at 1800,1040",
                     "panel.move 1620,492", "panel.is_visible", "panel.show", "panel.focus"}));
}

TEST(OnTrayIconEvent, LeftReleaseOnAVisiblePanelHidesItWithoutMoving) {
  FakeApp app;
  app.add_window("panel")->visible = true;
  on_tray_icon_event(app, click(MouseButton::left, ButtonState::up));
  // A visible panel is not moved before it is hidden.
  EXPECT_EQ(*app.log, (CallLog{"panel.is_visible", "panel.is_visible", "panel.hide"}));
}

TEST(OnTrayIconEvent, AnUnknownVisibilityCountsAsHidden) {
  FakeApp app;
  app.add_window("panel")->fail_is_visible = "no window";
  on_tray_icon_event(app, click(MouseButton::left, ButtonState::up));
  EXPECT_EQ(*app.log,
            (CallLog{"panel.is_visible", "panel.outer_size", "panel.work_area_at 1800,1040",
                     "panel.move 1620,492", "panel.is_visible", "panel.show", "panel.focus"}));
}

TEST(OnTrayIconEvent, AnUnreadableSizeLeavesThePanelInPlaceButStillToggles) {
  FakeApp app;
  app.add_window("panel")->fail_outer_size = "no size";
  // The move is skipped once the size read fails, but the toggle still shows and focuses the
  // panel.
  on_tray_icon_event_once(app, click(MouseButton::left, ButtonState::up));
  EXPECT_EQ(*app.log, (CallLog{"panel.is_visible", "panel.outer_size", "panel.is_visible",
                               "panel.show", "panel.focus"}));
}

struct IgnoredCase {
  const char* name;
  TrayEvent event;
};

class IgnoredTrayEvent : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredTrayEvent, DoesNothing) {
  FakeApp app;
  app.add_window("panel");
  on_tray_icon_event(app, GetParam().event);
  EXPECT_TRUE(app.log->empty());
}

// Only a left release of kind click acts. Presses, other buttons, a double click and pointer
// movement are all dropped before any window call.
INSTANTIATE_TEST_SUITE_P(
    OnTrayIconEvent, IgnoredTrayEvent,
    ::testing::Values(IgnoredCase{"left press", click(MouseButton::left, ButtonState::down)},
                      IgnoredCase{"right release", click(MouseButton::right, ButtonState::up)},
                      IgnoredCase{"right press", click(MouseButton::right, ButtonState::down)},
                      IgnoredCase{"middle release", click(MouseButton::middle, ButtonState::up)},
                      IgnoredCase{"double click", click(MouseButton::left, ButtonState::up,
                                                        TrayEventKind::double_click)},
                      IgnoredCase{"pointer entered", click(MouseButton::left, ButtonState::up,
                                                           TrayEventKind::pointer_entered)},
                      IgnoredCase{"pointer moved", click(MouseButton::left, ButtonState::up,
                                                         TrayEventKind::pointer_moved)},
                      IgnoredCase{"pointer left", click(MouseButton::left, ButtonState::up,
                                                        TrayEventKind::pointer_left)}),
    vemra::testing::RowName{});

TEST(OnTrayIconEvent, WithoutAPanelDoesNothing) {
  FakeApp app;
  on_tray_icon_event(app, click(MouseButton::left, ButtonState::up));
  EXPECT_TRUE(app.log->empty());
}

}  // namespace
}  // namespace vemra::shell
