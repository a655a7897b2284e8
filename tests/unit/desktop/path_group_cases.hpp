#pragma once

// One command of the path group with the answer it must give; the cases that
// depend on the platform's separators sit in its own folder.

#include <gtest/gtest.h>

#include <string>

#include "desktop/command_groups/core_groups.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::core {

struct PathCase {
  const char* name;
  const char* command;
  Json args;
  bool ok;
  Json value;
};

class PathGroup : public ::testing::TestWithParam<PathCase> {};

// The cases whose answers follow the platform's separators and roots, given
// in its own folder.
class PlatformPaths : public PathGroup {};

inline void expect_path_answer(const PathCase& c) {
  auto group = make_path_group();
  bool ok = false;
  Json value;
  CommandCall call(std::string("plugin:path|") + c.command, c.args, nullptr, "panel",
                   [&](bool answer_ok, const Json& answer) {
                     ok = answer_ok;
                     value = answer;
                   });
  ASSERT_TRUE(group->handle(c.command, call));
  EXPECT_EQ(ok, c.ok) << value.dump();
  if (c.ok) {
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace vemra::desktop::core
