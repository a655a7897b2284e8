#include "unit/desktop/path_group_cases.hpp"

namespace vemra::desktop::core {
namespace {

const PathCase kWindowsPathCases[] = {
    {"is_absolute without a drive", "is_absolute", {{"path", "/a"}}, true, false},
    {"is_absolute with a drive", "is_absolute", {{"path", "C:\\a"}}, true, true},
    {"join with backslashes", "join", {{"paths", {"a", "b/../c", "d.txt"}}}, true, "a\\c\\d.txt"},
    {"normalize with backslashes", "normalize", {{"path", "/a/./b/../c"}}, true, "\\a\\c"},
};

INSTANTIATE_TEST_SUITE_P(Bridge, PlatformPaths, ::testing::ValuesIn(kWindowsPathCases),
                         vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::core
