#include <gtest/gtest.h>

#include "desktop/services/store_file.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::services {
namespace {

struct WindowsPathCase {
  const char* label;
  const char* name;
  bool ok;
};

class WindowsStoreName : public ::testing::TestWithParam<WindowsPathCase> {};

// Windows' own ways out of a folder: drive letters, backslashes, roots.
TEST_P(WindowsStoreName, StaysInsideTheDataFolder) {
  const WindowsPathCase& c = GetParam();
  EXPECT_EQ(store_file_path("C:\\Users\\u\\AppData\\Roaming\\com.vemra.tandem", c.name).ok(), c.ok)
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    StoreNames, WindowsStoreName,
    ::testing::Values(WindowsPathCase{"plain name", "session.dat", true},
                      WindowsPathCase{"backslash", "a\\b.json", false},
                      WindowsPathCase{"backslash root", "\\etc\\passwd", false},
                      WindowsPathCase{"slash root", "/etc/passwd", false},
                      WindowsPathCase{"drive relative", "C:evil.dat", false},
                      WindowsPathCase{"drive root", "C:\\evil.dat", false},
                      WindowsPathCase{"climbing with backslash", "..\\x.dat", false},
                      WindowsPathCase{"climbing past the folder", "a\\..\\..\\b", false},
                      WindowsPathCase{"network share", "\\\\server\\share\\x", false}),
    [](const ::testing::TestParamInfo<WindowsPathCase>& info) {
      return vemra::testing::test_name(info.param.label);
    });

}  // namespace
}  // namespace vemra::desktop::services
