/*
 * Checks the rule that places the tray panel above its icon, and the window calls built on that
 * rule, through a fake window that logs each call. panel_position_above centres the panel
 * horizontally on the icon's x and puts its bottom 8 pixels above the icon's y, rounding half away
 * from zero. It then clamps the result into the monitor's work area or, when there is none, to
 * non-negative coordinates. position_panel reads the panel's size, asks for the work area at the
 * icon and moves the panel, while toggle_panel and on_panel_window_event hide, show and focus it.
 */
#include "lib/panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fake_desktop.hpp"
#include "support/row_name.hpp"

namespace vemra::shell {
namespace {

using desktop::LogicalPosition;
using desktop::PhysicalPosition;
using desktop::PhysicalSize;
using testing::CallLog;
using testing::FakeWindow;

using desktop::PhysicalRect;
using vemra::testing::RowName;

struct PlacementCase {
  const char* name;
  desktop::ScreenPosition icon;
  PhysicalSize panel;
  PhysicalPosition expected;
};

struct AreaCase {
  PlacementCase placement;
  PhysicalRect work_area;
};

class PanelInWorkArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(PanelInWorkArea, StaysInsideTheWorkAreaOfTheIconsMonitor) {
  const auto& [c, area] = GetParam();
  // The oversize row shows the order of the clamp. x = 780 − 500 = 280 is first capped at −100 +
  // 800 − 1000 = −300, then raised to the area's left edge −100, so the lower bound wins and the
  // top-left corner stays on the screen.
  EXPECT_EQ(panel_position_above(c.icon, c.panel, area), c.expected) << c.name;
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// With this area, the first row gives x = 1000 − 360/2 = 820 and y = 1045 − 540 − 8 = 497. The
// corner row gives 1707 and 501, which are pulled back to 1920 − 360 = 1560 and 1040 − 540 = 500.
// The logical row gives 820.25 and 497.75, which round to 820 and 498.
const PhysicalRect kBottomBar{{0, 0}, {1920, 1040}};

// The screens are 1920 x 1080 with a task bar of 40 pixels unless said.
const AreaCase kAreaCases[] = {
    {{"middle on the icon's left edge, 8 above it",
      PhysicalPosition{1000, 1045},
      {360, 540},
      {820, 497}},
     kBottomBar},
    {{"odd width rounds half away from zero", PhysicalPosition{1000, 1045}, {361, 540}, {820, 497}},
     kBottomBar},
    {{"logical taken as pixels", LogicalPosition{1000.25, 1045.75}, {360, 540}, {820, 498}},
     kBottomBar},
    {{"tray in the corner: the right and bottom edges on the work area's",
      PhysicalPosition{1887, 1049},
      {360, 540},
      {1560, 500}},
     kBottomBar},
    {{"icon near the left edge", PhysicalPosition{100, 1045}, {360, 540}, {0, 497}}, kBottomBar},
    {{"tray at the top: below the bar", PhysicalPosition{1800, 4}, {360, 540}, {1560, 32}},
     {{0, 32}, {1920, 1048}}},
    {{"tray on the left: right of the bar", PhysicalPosition{10, 600}, {360, 540}, {48, 52}},
     {{48, 0}, {1872, 1080}}},
    {{"monitor left of the primary", PhysicalPosition{-120, 1045}, {360, 540}, {-360, 497}},
     {{-1920, 0}, {1920, 1040}}},
    {{"monitor left of the primary, icon at its left edge",
      PhysicalPosition{-1900, 1045},
      {360, 540},
      {-1920, 497}},
     {{-1920, 0}, {1920, 1040}}},
    {{"monitor above the primary", PhysicalPosition{1000, -35}, {360, 540}, {820, -583}},
     {{0, -1080}, {1920, 1040}}},
    {{"panel larger than the screen: its top-left corner on it",
      PhysicalPosition{780, 590},
      {1000, 700},
      {-100, -20}},
     {{-100, -20}, {800, 600}}},
    {{"NaN goes to the work area's corner", LogicalPosition{kNan, kNan}, {360, 540}, {0, 0}},
     kBottomBar},
    {{"a work area beyond 32 bits saturates",
      LogicalPosition{1e12, 1e15},
      {360, 540},
      {2147483647, 2147483647}},
     {{0, 0}, {4294967295u, 4294967295u}}},
};

// Rows on other monitors use the same rule with signed coordinates. At −1900 the left edge −2080
// is raised to −1920, and at −120 the edge −300 is capped at −1920 + 1920 − 360 = −360.
INSTANTIATE_TEST_SUITE_P(PanelPositionAbove, PanelInWorkArea, ::testing::ValuesIn(kAreaCases),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                           return vemra::testing::test_name(info.param.placement.name);
                         });

class PanelWithoutWorkArea : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PanelWithoutWorkArea, NeverGoesBelowZero) {
  const PlacementCase& c = GetParam();
  // Without an area the only bound is zero, so the panel never goes left of or above the origin,
  // even for an icon on a monitor at negative coordinates.
  EXPECT_EQ(panel_position_above(c.icon, c.panel, std::nullopt), c.expected) << c.name;
}

// The first row gives x = 1800 − 180 = 1620 and y = 1040 − 548 = 492. In the last row, 180.5 − 180
// = 0.5 rounds to 1 and 600.5 − 548 = 52.5 rounds to 53. In the extreme row, 2147483647 −
// 4294967295/2 = −0.5, and both it and the far negative y end at 0.
const PlacementCase kNoAreaCases[] = {
    {"physical icon", PhysicalPosition{1800, 1040}, {360, 540}, {1620, 492}},
    {"odd width rounds half away from zero", PhysicalPosition{1800, 1040}, {361, 540}, {1620, 492}},
    {"logical taken as pixels", LogicalPosition{1800.25, 1040.75}, {360, 540}, {1620, 493}},
    {"left of the panel's half width raised to 0",
     PhysicalPosition{100, 1040},
     {360, 540},
     {0, 492}},
    {"tray at the top raised to 0", PhysicalPosition{1800, 0}, {360, 540}, {1620, 0}},
    {"monitor left of and above the primary", PhysicalPosition{-1500, -300}, {360, 540}, {0, 0}},
    {"NaN becomes 0", LogicalPosition{kNan, kNan}, {360, 540}, {0, 0}},
    {"beyond 32 bits saturates", LogicalPosition{1e12, 1e15}, {360, 540}, {2147483647, 2147483647}},
    {"extreme physical values",
     PhysicalPosition{2147483647, 2147483647},
     {4294967295u, 4294967295u},
     {0, 0}},
    {"a half below x rounds up", LogicalPosition{180.5, 600.5}, {360, 540}, {1, 53}},
};

INSTANTIATE_TEST_SUITE_P(PanelPositionAbove, PanelWithoutWorkArea,
                         ::testing::ValuesIn(kNoAreaCases), RowName{});

TEST(PositionPanel, MovesThePanelInsideTheWorkAreaAtTheIcon) {
  auto log = std::make_shared<CallLog>();
  FakeWindow panel("panel", log);
  panel.size = {361, 540};
  panel.work_area = PhysicalRect{{0, 0}, {1920, 1040}};
  // The work area is asked for at the rounded icon point, 1888,1045. The panel's x, 1887.5 − 180.5
  // = 1707, is capped at 1920 − 361 = 1559, and its y, 1045.25 − 548 = 497.25, rounds to 497.
  position_panel(panel, LogicalPosition{1887.5, 1045.25});
  EXPECT_EQ(*log,
            (CallLog{"panel.outer_size", "panel.work_area_at 1888,1045", "panel.move 1559,497"}));
}

TEST(PositionPanel, WithoutAWorkAreaFollowsTheRuleAlone) {
  auto log = std::make_shared<CallLog>();
  FakeWindow panel("panel", log);
  panel.size = {361, 540};
  // The fake is given no work area here, so the move matches the no-area rule.
  position_panel(panel, PhysicalPosition{1800, 1040});
  EXPECT_EQ(*log,
            (CallLog{"panel.outer_size", "panel.work_area_at 1800,1040", "panel.move 1620,492"}));
}

TEST(PositionPanel, LeavesThePanelWhenItsSizeCannotBeRead) {
  auto log = std::make_shared<CallLog>();
  FakeWindow panel("panel", log);
  panel.fail_outer_size = "no size";
  position_panel(panel, PhysicalPosition{1800, 1040});
  // When the size cannot be read, the work area is not asked for and the panel is not moved.
  EXPECT_EQ(*log, (CallLog{"panel.outer_size"}));
}

struct ToggleCase {
  const char* name;
  bool visible;
  testing::Failure fail_is_visible, fail_show;
  CallLog expected;
};

class TogglePanelFrom : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(TogglePanelFrom, HidesAVisiblePanelAndShowsAndFocusesAHiddenOne) {
  const ToggleCase& c = GetParam();
  auto log = std::make_shared<CallLog>();
  FakeWindow panel("panel", log);
  panel.visible = c.visible;
  panel.fail_is_visible = c.fail_is_visible;
  panel.fail_show = c.fail_show;
  toggle_panel(panel);
  EXPECT_EQ(*log, c.expected) << c.name;
}

// A failed visibility read counts as hidden even though the fake panel is visible. A failed show
// does not stop the focus call.
const ToggleCase kToggleCases[] = {
    {"visible", true, {}, {}, {"panel.is_visible", "panel.hide"}},
    {"hidden", false, {}, {}, {"panel.is_visible", "panel.show", "panel.focus"}},
    {"visibility unknown", true, "gone", {}, {"panel.is_visible", "panel.show", "panel.focus"}},
    {"show fails, focus still sent",
     false,
     {},
     "no show",
     {"panel.is_visible", "panel.show", "panel.focus"}},
};

INSTANTIATE_TEST_SUITE_P(TogglePanel, TogglePanelFrom, ::testing::ValuesIn(kToggleCases),
                         RowName{});

struct PanelEventCase {
  const char* name;
  desktop::WindowEvent event;
  bool hides;
};

class PanelWindowEvent : public ::testing::TestWithParam<PanelEventCase> {};

TEST_P(PanelWindowEvent, HidesOnlyOnFocusLost) {
  const PanelEventCase& c = GetParam();
  auto log = std::make_shared<CallLog>();
  auto panel = std::make_shared<FakeWindow>("panel", log);
  panel->visible = true;
  // Only focus_changed with a false flag hides the panel. Every other kind, close and destroy
  // included, leaves it alone.
  on_panel_window_event(panel, c.event);
  EXPECT_EQ(*log, c.hides ? CallLog{"panel.hide"} : CallLog{}) << static_cast<int>(c.event.kind);
}

using desktop::WindowEventKind;

INSTANTIATE_TEST_SUITE_P(
    OnPanelWindowEvent, PanelWindowEvent,
    ::testing::Values(
        PanelEventCase{"focus lost", {WindowEventKind::focus_changed, false}, true},
        PanelEventCase{"focus gained", {WindowEventKind::focus_changed, true}, false},
        PanelEventCase{"moved", {WindowEventKind::moved, false}, false},
        PanelEventCase{"resized", {WindowEventKind::resized, false}, false},
        PanelEventCase{"close requested", {WindowEventKind::close_requested, false}, false},
        PanelEventCase{"destroyed", {WindowEventKind::destroyed, false}, false},
        PanelEventCase{
            "scale factor changed", {WindowEventKind::scale_factor_changed, false}, false},
        PanelEventCase{"theme changed", {WindowEventKind::theme_changed, false}, false},
        PanelEventCase{"drag and drop", {WindowEventKind::drag_drop, false}, false}),
    RowName{});

TEST(OnPanelWindowEvent, AFailedHideIsIgnoredAndTriedAgainNextTime) {
  auto log = std::make_shared<CallLog>();
  auto panel = std::make_shared<FakeWindow>("panel", log);
  panel->fail_hide = "cannot hide";
  // No state is kept between events. The failed hide is not remembered, so the second focus loss
  // tries to hide the panel again.
  on_panel_window_event(panel, {desktop::WindowEventKind::focus_changed, false});
  on_panel_window_event(panel, {desktop::WindowEventKind::focus_changed, false});
  EXPECT_EQ(*log, (CallLog{"panel.hide", "panel.hide"}));
}

}  // namespace
}  // namespace vemra::shell
