// A whole game between four computer seats in the real main window, pass after pass of the
// frame loop, from the starting position to the victory screen.
#include <filesystem>

#include "ai/ai.h"
#include "rules/board.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/wait.h"
#include "turn/turn.h"

namespace fs = std::filesystem;

namespace {

class ComputerGame : public ShellTest {};

TEST_F(ComputerGame, FourComputersPlayToTheVictoryScreenInTheFrameLoop) {
  fs::copy_file(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "r.cpd",
                fs::copy_options::overwrite_existing);
  StartUp();
  ASSERT_EQ(ErrorLog(), "");
  MainForm().mnuOptionsShowComp->setChecked(false);
  ResetTurnState();
  Randomize(7);

  LoadNewGameData();
  GameType = 1;
  KingCaptureRule = 1;
  for (int s = 0; s < 4; ++s) PlayerType(s) = 1 + s % 3;
  CurrentTeam = TeamWhite;
  RoundNumber = 1;
  MainForm().UpdateCurrentPlayer();
  GameState = StateComputerThink;
  RedrawBoard = true;

  int passes = 0, moves = 0;
  std::int32_t lastTeam = CurrentTeam, lastRound = RoundNumber;
  ovtest::WaitUntil([] { return GameState == StateVictory || HasFatalFailure(); },
                    [&] {
                      RunPass();
                      ++passes;
                      if (CurrentTeam != lastTeam || RoundNumber != lastRound) ++moves;
                      lastTeam = CurrentTeam, lastRound = RoundNumber;
                      ASSERT_TRUE(GameState == StateComputerThink || GameState == StateComputerShow ||
                                  GameState == StateVictory)
                          << "state " << GameState << " after " << moves << " moves";
                    });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_GE(moves, 100);
  ASSERT_EQ(GameState, StateVictory) << moves << " moves in " << passes << " passes";
  EXPECT_GE(Winner, 1);
  // The choosing machine's menus are open again; Resign stays locked after the deciding move.
  EXPECT_TRUE(MainForm().mnuGame->isEnabled());
  EXPECT_TRUE(MainForm().mnuHelp->isEnabled());
  EXPECT_FALSE(MainForm().mnuResign->isEnabled());
  for (int i = 0; i < 5; ++i) RunPass();
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
