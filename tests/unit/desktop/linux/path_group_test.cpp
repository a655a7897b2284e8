#include "unit/desktop/path_group_cases.hpp"

namespace vemra::desktop::core {
namespace {

const PathCase kLinuxPathCases[] = {
    {"is_absolute from the root", "is_absolute", {{"path", "/a"}}, true, true},
    {"join with slashes", "join", {{"paths", {"a", "b/../c", "d.txt"}}}, true, "a/c/d.txt"},
    {"normalize with slashes", "normalize", {{"path", "/a/./b/../c"}}, true, "/a/c"},
};

INSTANTIATE_TEST_SUITE_P(Bridge, PlatformPaths, ::testing::ValuesIn(kLinuxPathCases),
                         vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::core
