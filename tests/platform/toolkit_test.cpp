// What an exit() from inside the running toolkit leaves of the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/toolkit.h"

namespace {
// Stands for the exit handlers of the program's windows, which crash once the display is gone.
void TakeDownTheWindows() {
  std::fputs("the windows were taken down\n", stderr);
  std::abort();
}

TEST(ToolkitExit, AnExitWhileTheApplicationRunsEndsTheProcessAtOnceWithItsStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(TakeDownTheWindows);
        plat::InstallToolkit();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}
}  // namespace
