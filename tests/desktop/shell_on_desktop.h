#pragma once
// The program's own windows, in the test's process, on a desktop with a window manager: the
// shell's fresh state of ShellTest once the window manager runs, and no NetPlay window left.
#include <filesystem>

#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "tests/app/shell_fixture.h"
#include "tests/desktop/xdesktop.h"

class ShellOnDesktop : public ShellTest {
 protected:
  void SetUp() override {
    OV_NEED_DESKTOP();
    ASSERT_TRUE(x_.ok());
    ASSERT_TRUE(x_.WindowManagerReady()) << "no window manager on the display";
    ShellTest::SetUp();
    ResetNetState();
  }
  void TearDown() override {
    DestroyChatForm();
    ResetNetState();
    ShellTest::TearDown();
  }
  // StartUp with the built pack in the test's program folder.
  void StartWithPack() {
    std::filesystem::copy_file(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "r.cpd",
                               std::filesystem::copy_options::overwrite_existing);
    StartUp();
    ASSERT_EQ(ErrorLog(), "");
  }
  // Opens the NetPlay window hosting as Ann, on any free port.
  static void Host() {
    NetMode = 1;
    MyName = "Ann";
    NetPort = 0;
    ShowChatForm();
  }
  xdesk::Display x_;
};
