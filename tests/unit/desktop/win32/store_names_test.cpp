#include <gtest/gtest.h>

#include "desktop/services/store_file.hpp"

namespace vemra::desktop::services {
namespace {

// Windows' own ways out of a folder: drive letters, backslashes, roots.
TEST(StoreNames, StayInsideTheDataFolderOnWindows) {
  struct Case {
    const char* name;
    bool ok;
  } const cases[] = {
      {"session.dat", true},  {"a\\b.json", false},    {"\\etc\\passwd", false},
      {"/etc/passwd", false}, {"C:evil.dat", false},   {"C:\\evil.dat", false},
      {"..\\x.dat", false},   {"a\\..\\..\\b", false}, {"\\\\server\\share\\x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store_file_path("C:\\Users\\u\\AppData\\Roaming\\com.vemra.tandem", c.name).ok(),
              c.ok)
        << c.name;
  }
}

}  // namespace
}  // namespace vemra::desktop::services
