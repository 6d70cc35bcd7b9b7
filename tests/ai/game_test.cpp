// Whole games between four computer seats, through the move choice and the computer's move
// application, from the real starting position.
#include "platform/archive.h"
#include "platform/files.h"
#include "tests/ai/aitest.h"
#include "turn/turn.h"

namespace {

struct GameCase {
  const char* name;
  int gameType, kingRule;
  // Player types by seat, where seat 0 is White's. The values 1, 2 and 3 are the aggressive,
  // balanced and defensive computer players.
  int seats[4];
  std::uint64_t seed;
};
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class FourComputers : public aitest::PackedGameTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(FourComputers, PlayHundredsOfMovesWithoutAnError) {
  const GameCase& c = GetParam();
  // The settings follow the load, so the game is played with the case's values.
  LoadNewGameData();
  GameType = c.gameType;
  KingCaptureRule = c.kingRule;
  for (int s = 0; s < 4; ++s) PlayerType(s) = c.seats[s];
  CurrentTeam = TeamWhite;
  GameState = StateComputerThink;
  // A fixed seed makes the same game come out on each run, so a failure can be repeated.
  Randomize(c.seed);

  int moves = 0;
  // A game may go on for very long, so 600 moves count as enough. A finished game leaves the loop
  // through its changed GameState.
  while (GameState == StateComputerThink && moves < 600) {
    const int chosen = GetAImove();
    // Moves count from 1 and 0 means none, so this must hold before MoveList is indexed.
    ASSERT_GT(chosen, 0) << "no move for team " << CurrentTeam << " after " << moves << " moves";
    ASSERT_LE(chosen, MoveCount);
    const int team = CurrentTeam;
    // CarryOutAImove takes no arguments, so the chosen squares and the show state are set first.
    // It also passes the turn on, which the next round of the loop relies on.
    MoveFromX = MoveList(chosen).FromX, MoveFromY = MoveList(chosen).FromY;
    MoveToX = MoveList(chosen).ToX, MoveToY = MoveList(chosen).ToY;
    ASSERT_EQ(Board(MoveFromX, MoveFromY).Team, team);
    GameState = StateComputerShow;
    CarryOutAImove();
    ++moves;
  }
  RecordProperty("moves", moves);
  RecordProperty("state", GameState);
  // Errors are reported to this file, so its absence shows that the whole game ran without one.
  EXPECT_FALSE(plat::FileExists(AppPath + "error_main.log")) << ovtest::ReadFile(AppPath + "error_main.log");
  if (GameState == StateComputerThink) {
    EXPECT_EQ(moves, 600);
  } else {
    // A game that ends, ends on the victory screen with a winner still in play.
    EXPECT_EQ(GameState, StateVictory) << "after " << moves << " moves";
    ASSERT_GE(Winner, 1);
    ASSERT_LE(Winner, 4);
    EXPECT_EQ(TeamOut(Winner), VFalse);
    EXPECT_GE(moves, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Games, FourComputers,
    ::testing::Values(GameCase{"AlliedNeighborsKingdomGained", 1, 1, {1, 2, 3, 1}, 1},
                      GameCase{"CrossroadAlliesKingdomLost", 2, 2, {2, 3, 1, 2}, 2},
                      GameCase{"AnarchyKingdomFrozen", 3, 3, {3, 1, 2, 3}, 3},
                      GameCase{"AnarchyKingdomGained", 3, 1, {1, 1, 1, 1}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
