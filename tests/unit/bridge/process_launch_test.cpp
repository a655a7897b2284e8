#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os/process_launch.hpp"
#include "unit/bridge/temp_folder.hpp"

namespace vemra::os {
namespace {

TEST(StartDetached, StartsTheProgramWithoutArguments) {
  bridge_unit::TempFolder dir;
  const auto marker = dir.path() / "started";
  const auto program = dir.path() / "program";
  bridge_unit::write_text(program, "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ASSERT_TRUE(start_detached(program));
  for (int i = 0; i < 200 && bridge_unit::read_text(marker).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(bridge_unit::read_text(marker), "0\n");
  EXPECT_FALSE(start_detached(dir.path() / "missing"));
}

}  // namespace
}  // namespace vemra::os
