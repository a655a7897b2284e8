/*
 * Checks tray_icon_for_state, which maps a tray state name to an image in the app's resources and
 * loads it through the fake app. Five names map one to one onto icons/tray/<name>.png. Any other
 * string is refused by exact comparison, before any path is resolved or file read. For a known
 * name, a failure to resolve the resource directory or to load the file comes back with its own
 * text.
 */
#include "lib/tray_state.hpp"

#include <gtest/gtest.h>

#include "support/fake_desktop.hpp"
#include "support/row_name.hpp"

namespace vemra::shell {
namespace {

using testing::FakeApp;

struct StateCase {
  const char* state;
  const char* file;
};

class TrayIconOfState : public ::testing::TestWithParam<StateCase> {};

TEST_P(TrayIconOfState, LoadsItsOwnImage) {
  const auto& [state, file] = GetParam();
  FakeApp app;
  auto image = tray_icon_for_state(app, state);
  ASSERT_TRUE(image) << state;
  // The image must come from the file named after its state, so no two states share an image.
  EXPECT_EQ(testing::name_of(image.value()), file) << state;
}

INSTANTIATE_TEST_SUITE_P(
    TrayIconForState, TrayIconOfState,
    ::testing::Values(StateCase{"normal", "icons/tray/normal.png"},
                      StateCase{"offline", "icons/tray/offline.png"},
                      StateCase{"sync-error", "icons/tray/sync-error.png"},
                      StateCase{"notifications", "icons/tray/notifications.png"},
                      StateCase{"timer-active", "icons/tray/timer-active.png"}),
    [](const ::testing::TestParamInfo<StateCase>& info) {
      return vemra::testing::test_name(info.param.state);
    });

struct OtherStateCase {
  const char* name;
  const char* state;
};

class TrayIconOfOtherState : public ::testing::TestWithParam<OtherStateCase> {};

TEST_P(TrayIconOfOtherState, IsRefusedExactlyAsReceivedWithoutReadingAFile) {
  const char* state = GetParam().state;
  FakeApp app;
  auto image = tray_icon_for_state(app, state);
  ASSERT_FALSE(image) << state;
  // The message is a fixed prefix followed by the state exactly as it was given.
  EXPECT_EQ(image.error().message, std::string("estado de bandeja desconhecido: ") + state);
  // The empty log shows that no resource lookup or file read happened for a refused name.
  EXPECT_TRUE(app.log->empty()) << state;
}

// Near misses are all refused: a change of case, surrounding whitespace, a trailing newline or an
// underscore in place of the dash. Callers must pass the exact name.
INSTANTIATE_TEST_SUITE_P(TrayIconForState, TrayIconOfOtherState,
                         ::testing::Values(OtherStateCase{"mixed case", "Timer-Active"},
                                           OtherStateCase{"upper case", "NORMAL"},
                                           OtherStateCase{"space before", " normal"},
                                           OtherStateCase{"space after", "normal "},
                                           OtherStateCase{"empty", ""},
                                           OtherStateCase{"unknown name", "paused"},
                                           OtherStateCase{"line break after", "normal\n"},
                                           OtherStateCase{"underscore for the dash", "sync_error"}),
                         vemra::testing::RowName{});

TEST(TrayIconForState, AMissingImageGivesTheLoadersTextNotTheUnknownStateText) {
  FakeApp app;
  // Only the offline image is removed, so the state is still known and the error comes from the
  // loader.
  app.image_files.erase(app.resource_dir / "icons/tray/offline.png");
  auto image = tray_icon_for_state(app, "offline");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message,
            "Failed to open file “/opt/vemra/share/icons/tray/offline.png”: No such file or "
            "directory");
}

TEST(TrayIconForState, AResourceDirectoryThatCannotBeResolvedGivesItsText) {
  FakeApp app;
  app.fail_resolve = "the resource directory /x does not exist";
  // The resolve failure is returned as it is, and no file load is tried.
  auto image = tray_icon_for_state(app, "normal");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message, "the resource directory /x does not exist");
}

}  // namespace
}  // namespace vemra::shell
