#pragma once
// Common ground of the shell tests: fresh game and shell state, a main window in its design
// state, the settings store in the test's own program folder, and a process end that only
// records that it was asked for.
#include <gtest/gtest.h>

#include <string>

#include "app/appstate.h"
#include "app/frmmain.h"
#include "app/shellservices.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/support/testenv.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    ResetAppState();
    // The frame-rate meter counts across passes; each test starts its own count.
    FPSMeter = {};
    DestroyMainForm();
    CommandLine.clear();
    SetSettingsFile(ovtest::ProgramFolder() + "settings.ini");
    ended_ = false;
    SetEndProgramHook([this] { ended_ = true; });
    InstallShellServices();
  }
  void TearDown() override {
    StopGDIEngine();
    StopGamesEngine();
    if (DataArchive) {
      DataArchive->CloseArchive(ArchiveHandle);
      DataArchive.reset();
    }
    DestroyMainForm();
    SetShell(nullptr);
    SetEndProgramHook(nullptr);
    SetSettingsFile("");
  }
  // The error log of this test's program folder.
  static std::string ErrorLog() { return ovtest::ReadFile(ovtest::ProgramFolder() + "error_main.log"); }

  bool ended_ = false;
};
