#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <cstdio>
#include <cstdlib>

#include "integration/desktop/bridge/harness.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  bridge_test::prepare_environment();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display: run under scripts/with-desktop.sh\n");
    return 1;
  }
  int result = RUN_ALL_TESTS();
  if (!bridge_test::stop_environment()) result = 1;
  // The shell under test lives to the end of the process; the toolkit's and the
  // web engine's exit-time teardown is not what these tests check, and it once
  // hung after every test had passed. End without it.
  std::fflush(nullptr);
  std::_Exit(result);
}
