// Handing the board to the team to move: a person gets its movable pieces shown and the state
// clock started, the computer is left to think; old marks go either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/games/games.h"
#include "platform/apppath.h"
#include "platform/errorlog.h"
#include "rules/moves.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "rules/turnstart.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"

namespace {

std::vector<SquareRef> Marked(int mark) {
  std::vector<SquareRef> v;
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Mark == mark) v.push_back({x, y});
  return v;
}

class TurnStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    ovtest::LayOutRegions();
    // White's Pawn can step out of its moat; its frozen Rook cannot move.
    ovtest::Put(8, 13, TeamWhite, PiecePawn);
    ovtest::Put(8, 14, TeamWhite, -PieceRook);
    ovtest::Put(8, 8, TeamBlack, PieceKnight);
    // What the last turn left behind.
    Board(8, 8).Mark = MarkTarget;
    Board(8, 14).Mark = MarkMoveable;
    AddIndicatorSquare(8, 8);
    CurrentTeam = TeamWhite;
    GameState = StateConfirmMove;
    StateStartTime = -1;
  }
};

struct StartCase {
  const char* name;
  int seat;
  int state;
  std::vector<SquareRef> moveable;
  bool clockStarted;
};

class TurnStartSeat : public TurnStart, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TurnStartSeat, ClearsTheOldMarksAndHandsOverTheTurn) {
  const StartCase& c = GetParam();
  PlayerType(0) = c.seat;
  ErrorHandler h("frmTest", "Start");
  StartCurrentTeamTurn(h);
  EXPECT_EQ(GameState, c.state);
  EXPECT_EQ(Marked(MarkMoveable), c.moveable);
  EXPECT_TRUE(Marked(MarkTarget).empty());
  std::vector<SquareRef> indicators;
  for (int i = 1; i <= IndicatorSquareCount; ++i) indicators.push_back(IndicatorSquares(i));
  EXPECT_EQ(indicators, c.moveable);
  EXPECT_EQ(StateStartTime, c.clockStarted ? GetEngineTime() : -1.0);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Seats, TurnStartSeat,
    ::testing::Values(StartCase{"Person", PlayerHuman, StatePickPiece, {{8, 13}}, true},
                      StartCase{"Computer", PlayerBalanced, StateComputerThink, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnStart, AFailedStepIsLoggedUnderTheCaller) {
  ErrorShown = true;  // logged without the box
  CurrentTeam = 5;    // no such seat
  ErrorHandler h("frmTest", "Start");
  StartCurrentTeamTurn(h);
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_NE(ovtest::ReadFile(AppPath + "error_main.log").find("Module = frmTest\r\nSub = Start\r\n"),
            std::string::npos);
}

}  // namespace
