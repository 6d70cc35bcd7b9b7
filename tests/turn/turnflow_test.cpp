// The victory test and the turn advance.
#include <gtest/gtest.h>

#include "engine/games/games.h"
#include "tests/turn/turn_fixture.h"

namespace {
using namespace turntest;

// One game and its expected outcome: the teams in `out` are flagged out, then the victory test
// runs once. A lone winner has coWinner 0; an alliance is a pair, lower team number first.
struct VictoryCase {
  const char* name;
  int gameType;
  std::vector<int> out;
  int winner, coWinner;  // 0, 0: no win
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type.
void PrintTo(const VictoryCase& c, std::ostream* os) { *os << c.name; }

class Victory : public TurnTest, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(Victory, ATeamOrAnAllianceWins) {
  const VictoryCase& k = GetParam();
  GameType = k.gameType;
  for (int t : k.out) TeamOut(t) = VTrue;
  Winner = CoWinner = -9;  // the last win of the run stays unless a new one is found
  GameState = StateConfirmMove;
  TestForVictory();
  // -9 is no team number, so finding it again shows that neither field was written.
  if (k.winner == 0) {
    EXPECT_EQ(GameState, StateConfirmMove);
    EXPECT_EQ(Winner, -9);
    EXPECT_EQ(CoWinner, -9);
  } else {
    EXPECT_EQ(GameState, StateVictory);
    EXPECT_EQ(Winner, k.winner);
    EXPECT_EQ(CoWinner, k.coWinner);
  }
}

// Type 3 needs exactly one team left, so with all four out nobody wins. Type 1 pairs 1 with 2 and
// 3 with 4, type 2 pairs 1 with 3 and 2 with 4; a pair wins once both rivals are out. With 3, 1
// and 2 out in type 1 only team 4 still plays, yet 3 is winner and 4 coWinner.
INSTANTIATE_TEST_SUITE_P(
    GameTypes, Victory,
    ::testing::Values(VictoryCase{"AnarchyThirdOut", 3, {1, 2, 4}, 3, 0},
                      VictoryCase{"AnarchyTwoOut", 3, {1, 2}, 0, 0},
                      VictoryCase{"AnarchyAllOut", 3, {1, 2, 3, 4}, 0, 0},
                      VictoryCase{"AlliedNeighborsWhiteBlueOut", 1, {1, 2}, 3, 4},
                      VictoryCase{"AlliedNeighborsAllianceNamedThoughBlackIsOut", 1, {3, 1, 2}, 3, 4},
                      VictoryCase{"AlliedNeighborsBlackRedOut", 1, {3, 4}, 1, 2},
                      VictoryCase{"AlliedNeighborsOneOfEach", 1, {1, 3}, 0, 0},
                      VictoryCase{"CrossroadWhiteBlackOut", 2, {1, 3}, 2, 4},
                      VictoryCase{"CrossroadBlueRedOut", 2, {2, 4}, 1, 3},
                      VictoryCase{"CrossroadOneOfEach", 2, {1, 2}, 0, 0},
                      VictoryCase{"UnknownGameType", 7, {1, 2, 3}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// `roundsAdded` is 1 where the search for the next team steps from 4 round to 1. From 2 with 1, 3
// and 4 out it passes 3, 4 and 1 and lands on 2 again, one round later.
struct AdvanceCase {
  const char* name;
  int from;
  std::vector<int> out;
  int next, roundsAdded;
};
void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class Advance : public TurnTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(Advance, ToTheNextTeamInPlay) {
  const AdvanceCase& k = GetParam();
  // Kings go to x = 5, 7, 9 and 11. Teams that are out keep theirs, so the skip has to come from
  // the TeamOut flag.
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  for (int t : k.out) TeamOut(t) = VTrue;
  CurrentTeam = k.from;
  RoundNumber = 5;
  ErrorHandler h("frmMain", "AcceptMove");
  AdvanceTurn(h, true);
  EXPECT_EQ(CurrentTeam, k.next);
  EXPECT_EQ(RoundNumber, 5 + k.roundsAdded);
  EXPECT_EQ(h.Failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Teams, Advance,
    ::testing::Values(AdvanceCase{"RedToWhite", 4, {}, 1, 1}, AdvanceCase{"RedToBluePastWhite", 4, {1}, 2, 1},
                      AdvanceCase{"WhiteToRedPastBlueAndBlack", 1, {2, 3}, 4, 0},
                      AdvanceCase{"WhiteToBlue", 1, {}, 2, 0},
                      AdvanceCase{"SkipsTheTeamJustOut", 2, {3}, 4, 0},
                      AdvanceCase{"BackToTheMoverAlone", 2, {1, 3, 4}, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnTest, TheRoundCountStopsAtTheLastRoundCounted) {
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  ErrorHandler h("frmMain", "AcceptMove");
  CurrentTeam = TeamRed;
  RoundNumber = MaxRoundNumber - 1;
  AdvanceTurn(h, true);
  EXPECT_EQ(RoundNumber, MaxRoundNumber);
  // Eight advances are two full circuits of four teams, so the count is held at the maximum twice.
  for (int turn = 0; turn < 8; ++turn) AdvanceTurn(h, true);
  EXPECT_EQ(CurrentTeam, TeamWhite);
  EXPECT_EQ(RoundNumber, MaxRoundNumber);
  EXPECT_EQ(h.Failures(), 0);
}

TEST_F(TurnTest, APersonsTeamHasOnlyItsMovablePiecesMarked) {
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  Put(8, 14, TeamBlue, -PieceRook);       // frozen: no move
  Put(8, 13, TeamWhite, PieceKnight);
  Board(6, 6).Mark = MarkTarget;          // old marks go
  // The old list also has one entry, so the count of 1 checked below proves little alone; the
  // entry (7, 8) shows the rebuild.
  IndicatorSquareCount = 1;
  IndicatorSquares.ReDim(1);
  MouseClicked = true;
  ovtest::Clock::SetSeconds(1234.5);
  CurrentTeam = TeamWhite;
  ErrorHandler h("frmMain", "AcceptMove");
  AdvanceTurn(h, true);
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(StateStartTime, GetEngineTime());
  EXPECT_FALSE(MouseClicked);
  EXPECT_EQ(Board(6, 6).Mark, 0);
  ASSERT_EQ(IndicatorSquareCount, 1);
  EXPECT_EQ(IndicatorSquares(1), (SquareRef{7, 8}));
  EXPECT_EQ(Board(7, 8).Mark, MarkMoveable);
  EXPECT_EQ(Board(8, 14).Mark, 0);
  EXPECT_EQ(Board(8, 13).Mark, 0);
  EXPECT_EQ(MoveablePieceCount, 0);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"turn line", "piece line 0 0 0 0"}));
}

TEST_F(TurnTest, AComputersTeamIsLeftToChoose) {
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  PlayerType(TeamBlue - 1) = PlayerDefensive;
  // Both values must survive: a computer's team neither restarts the state clock nor drops the
  // click, as a person's does.
  StateStartTime = 5.0;
  MouseClicked = true;
  CurrentTeam = TeamWhite;
  ErrorHandler h("frmMain", "DoResign");
  AdvanceTurn(h, false);
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_EQ(StateStartTime, 5.0);
  EXPECT_TRUE(MouseClicked);
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) EXPECT_EQ(Board(x, y).Mark, 0);
}

// Nobody can be next, so the search must stop after one circuit, back at Black. RoundNumber is not
// set here: the expected 2 rests on the fixture's starting round.
TEST_F(TurnTest, WithEveryTeamOutTheSearchEndsAndTheGameIsOver) {
  GameType = 9;
  for (int t = 1; t <= 4; ++t) TeamOut(t) = VTrue;
  CurrentTeam = TeamBlack;
  ErrorHandler h("frmMain", "AcceptMove");
  AdvanceTurn(h, true);
  EXPECT_EQ(GameState, StateGameOver);
  EXPECT_EQ(CurrentTeam, TeamBlack);
  EXPECT_EQ(RoundNumber, 2);
  EXPECT_FALSE(shell.resignEnabled);
}

}  // namespace
