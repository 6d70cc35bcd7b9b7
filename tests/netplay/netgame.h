#pragma once
// What the tests of a real host and a real client process share: the program started with
// NetPlay reset and no game, the host's NetPlay window, a new game through the real dialog, a
// person's first move, and the text of a stored game.
#include <string>

#include "app/gamecommands.h"
#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "platform/files.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"
#include "tests/netplay/netfixture.h"

namespace netgame {

// The first square of the board with the given mark, scanning row by row.
inline bool FirstMarked(int mark, int& x, int& y) {
  for (y = 0; y <= 16; ++y)
    for (x = 0; x <= 16; ++x)
      if (Board(x, y).Mark == mark) return true;
  return false;
}

// The saved-game text inside a stored game file.
inline std::string GameText(const std::string& stored) {
  CDataPacker().UnpackFile(PackerTag, stored, stored + ".txt");
  return ovtest::ReadFile(stored + ".txt");
}

}  // namespace netgame

class NetGameTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    ResetNetState();
    GameState = StateNoGame;
    ShowNewGameDialog = false;
    GameSaved = true;
    f().mnuOptionsShowComp->setChecked(false);
  }
  void TearDown() override {
    DestroyChatForm();
    nettest::Pump();
    PlayTest::TearDown();
  }
  // Opens the NetPlay window hosting as Ann.
  static void HostWindow() {
    NetMode = 1;
    MyName = "Ann";
    NetPort = 0;
    ShowChatForm();
    ASSERT_EQ(NetMode, 2);
  }
  // Starts a game through Game > New and its dialog.
  static void NewGame(const char* name, int type, int rule, const int seats[4]) {
    FillNewGameDialog(name, type, rule, seats);
    mnuGameNew_Click();
  }
  // The person to move here, picking a piece, moves their first movable piece to its first
  // target.
  static void PlayFirstMove() {
    int x = 0, y = 0, tx = 0, ty = 0;
    ASSERT_TRUE(netgame::FirstMarked(MarkMoveable, x, y));
    Click(x, y);
    RunPass();
    ASSERT_EQ(GameState, StatePickTarget);
    ASSERT_TRUE(netgame::FirstMarked(MarkTarget, tx, ty));
    Click(tx, ty);
    RunPass();
    ASSERT_EQ(GameState, StateConfirmMove);
    Click(tx, ty, Qt::RightButton);
    RunPass();
  }
};
