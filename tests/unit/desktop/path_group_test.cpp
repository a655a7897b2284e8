#include "unit/desktop/path_group_cases.hpp"

namespace vemra::desktop::core {
namespace {

TEST_P(PathGroup, WorksOnTheTextsOnly) {
  expect_path_answer(GetParam());
}

TEST_P(PlatformPaths, UseTheSystemsSeparatorAndRoots) {
  expect_path_answer(GetParam());
}

const PathCase kPathCases[] = {
    {"basename", "basename", {{"path", "/a/b/queue.dat"}}, true, "queue.dat"},
    {"basename without its extension",
     "basename",
     {{"path", "/a/b/queue.dat"}, {"ext", ".dat"}},
     true,
     "queue"},
    {"basename of a folder with a trailing slash", "basename", {{"path", "/a/b/"}}, true, "b"},
    {"dirname", "dirname", {{"path", "/a/b/queue.dat"}}, true, "/a/b"},
    {"extname", "extname", {{"path", "/a/b/queue.dat"}}, true, "dat"},
    {"extname of a name without one", "extname", {{"path", "/a/b/queue"}}, false, nullptr},
    {"is_absolute of a relative path", "is_absolute", {{"path", "a/b"}}, true, false},
    {"join of a part that is not a text", "join", {{"paths", {"a", 3}}}, false, nullptr},
    {"basename without a path", "basename", Json::object(), false, nullptr},
    {"resolve_directory, which this shell does not support",
     "resolve_directory",
     {{"directory", 1}},
     false,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Bridge, PathGroup, ::testing::ValuesIn(kPathCases),
                         vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::core
