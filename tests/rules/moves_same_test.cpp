// The generator against the earlier one (tests/rules/moves_reference.cpp) on random boards
// and on positions of random games from the start position: the same counts, marks, lists
// and list order, appended to lists that already hold entries, and the same error log.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/apppath.h"
#include "platform/errorlog.h"
#include "rules/moves.h"
#include "rules/state.h"
#include "tests/rules/moves_reference.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"

namespace {

// Everything the two generators may write.
struct Outcome {
  int result = 0;
  BoardGrid board;
  GrowList<SquareRef> indicators, moveable;
  GrowList<MoveRecord> moves;
  int indicatorCount = 0, moveableCount = 0, moveCount = 0;
  std::string log;
  bool operator==(const Outcome&) const = default;
};

Outcome Take(int result, bool withLog) {
  Outcome o;
  o.result = result;
  o.board = Board;
  o.indicators = IndicatorSquares;
  o.moveable = MoveablePieces;
  o.moves = MoveList;
  o.indicatorCount = IndicatorSquareCount;
  o.moveableCount = MoveablePieceCount;
  o.moveCount = MoveCount;
  if (withLog) o.log = ovtest::ReadFile(AppPath + "error_main.log");
  return o;
}

class SameMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ErrorShown = true;  // a logged error shows no box here
    rng_.seed(20031);
  }

  // Lists that already hold some entries (the generators only add), counts as given; a
  // negative count leaves the list with its element 0 alone.
  void FillLists(int indicators, int moveable, int moves) {
    IndicatorSquares.ReDim(std::max(indicators, 0) + Pick(0, 2));
    IndicatorSquareCount = indicators;
    for (int i = 1; i <= indicators; ++i) IndicatorSquares(i) = SquareRef{i, -i};
    MoveablePieces.ReDim(std::max(moveable, 0));
    MoveablePieceCount = moveable;
    for (int i = 1; i <= moveable; ++i) MoveablePieces(i) = SquareRef{-i, i};
    MoveList.ReDim(std::max(moves, 0) + Pick(0, 2));
    MoveCount = moves;
    for (int i = 1; i <= moves; ++i) MoveList(i) = MoveRecord{i, i, i, i, 7, 7, 7, 7, 7};
  }

  // Runs `call` with the reference and with the generator from the same state.
  template <class Ref, class New>
  void Compare(const char* what, Ref ref, New now, bool withLog) {
    const BoardGrid board = Board;
    const auto ind = IndicatorSquares, mov = MoveablePieces;
    const auto list = MoveList;
    const int ic = IndicatorSquareCount, mc = MoveablePieceCount, lc = MoveCount;
    auto restore = [&] {
      Board = board;
      IndicatorSquares = ind;
      MoveablePieces = mov;
      MoveList = list;
      IndicatorSquareCount = ic;
      MoveablePieceCount = mc;
      MoveCount = lc;
      if (withLog) ovtest::WriteFile(AppPath + "error_main.log", "");
    };
    restore();
    const Outcome expected = Take(ref(), withLog);
    restore();
    const Outcome actual = Take(now(), withLog);
    ASSERT_TRUE(actual == expected) << what << ": " << position_;
    ++compared_;
    if (!expected.log.empty()) ++logged_;
  }

  // Every square with each pair of flags, every team's movable pieces with each pair, and a
  // side's whole list as the computer builds it.
  void CompareAll(int firstTeam, int lastTeam, bool withLog) {
    const int least = withLog ? -2 : 0;  // counts gone wrong fail the same way only where logs are compared
    for (int flags = 0; flags < 4; ++flags) {
      const bool a = flags & 1, b = flags & 2;
      FillLists(Pick(least, 3), Pick(least, 3), Pick(least, 3));
      for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 16; ++x)
          Compare("FindMoves", [&] { return reference::FindMoves(x, y, a, b); },
                  [&] { return FindMoves(x, y, a, b); }, withLog);
      for (int team = firstTeam; team <= lastTeam; ++team)
        Compare("FindMoveablePieces", [&] { return reference::FindMoveablePieces(team, a, b); },
                [&] { return FindMoveablePieces(team, a, b); }, withLog);
    }
    for (int team = firstTeam; team <= lastTeam; ++team) {
      FillLists(0, 0, 0);
      auto whole = [team](auto findPieces, auto findMoves) {
        return [=] {
          const int pieces = findPieces(team, false, true);
          for (int k = 1; k <= MoveablePieceCount; ++k) findMoves(MoveablePieces(k).X, MoveablePieces(k).Y, false, true);
          return pieces;
        };
      };
      Compare("a side's list", whole(reference::FindMoveablePieces, reference::FindMoves),
              whole(::FindMoveablePieces, ::FindMoves), withLog);
    }
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  // A board of the diamond's regions with pieces strewn over it; kingdoms lost or gained,
  // frozen pieces, castle rights and the game type at random. `oddTeams` also strews pieces
  // of no team or of a team outside the tables, and a few outside the diamond.
  void RandomBoard(int density, bool oddTeams) {
    ovtest::LayOutRegions();
    for (int team = 1; team <= 4; ++team) {
      if (!Chance(25)) continue;
      const int to = Chance(50) ? 0 : Pick(1, 4);
      for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 16; ++x)
          if (Board(x, y).Region >= RegionMoat && Board(x, y).Owner == team) Board(x, y).Owner = to;
    }
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) {
        const bool inside = Board(x, y).Region != RegionOff;
        if (!(inside ? Chance(density) : oddTeams && Chance(3))) continue;
        const int team = oddTeams && Chance(10) ? (Chance(50) ? 0 : 5) : Pick(1, 4);
        const int piece = Pick(1, 7) * (Chance(8) ? -1 : 1);
        ovtest::Put(x, y, team, piece);
      }
    for (int team = 1; team <= 4; ++team) CastleRight(team) = Chance(50) ? VTrue : VFalse;
    GameType = oddTeams && Chance(20) ? Pick(-1, 5) : Pick(1, 3);
    position_ = "density " + std::to_string(density) + ", game type " + std::to_string(GameType);
  }

  // One random legal move of a random team that has one: the piece goes to its target.
  bool RandomMove() {
    for (int tries = 0; tries < 8; ++tries) {
      MoveList.Reset();
      MoveCount = 0;
      MoveablePieces.Reset();
      MoveablePieceCount = 0;
      ovtest::ListAllMoves(Pick(1, 4));
      if (MoveCount == 0) continue;
      const MoveRecord m = MoveList(Pick(1, MoveCount));
      Board(m.ToX, m.ToY).Team = Board(m.FromX, m.FromY).Team;
      Board(m.ToX, m.ToY).Piece = Board(m.FromX, m.FromY).Piece;
      Board(m.FromX, m.FromY).Team = Board(m.FromX, m.FromY).Piece = 0;
      return true;
    }
    return false;
  }

  std::mt19937 rng_;
  std::string position_;
  int compared_ = 0, logged_ = 0;
};

TEST_F(SameMoves, OnRandomBoardsOfEveryDensity) {
  for (int board = 0; board < 120; ++board) {
    RandomBoard(Pick(5, 90), false);
    ASSERT_NO_FATAL_FAILURE(CompareAll(1, 4, false));
  }
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "");
  EXPECT_GT(compared_, 100000);
}

TEST_F(SameMoves, OnBoardsWithPiecesOfNoTeamOrOfNoKnownTeam) {
  for (int board = 0; board < 6; ++board) {
    RandomBoard(Pick(20, 60), true);
    ASSERT_NO_FATAL_FAILURE(CompareAll(0, 5, true));
  }
  EXPECT_GT(logged_, 20);
}

TEST_F(SameMoves, ThroughRandomGamesFromTheStartPosition) {
  for (int game = 0; game < 12; ++game) {
    ResetGameState();
    ovtest::LoadStartPosition(ovtest::BuiltProgramFolder() + "r.cpd", AppPath + "temp");
    CastleRight.Fill(VTrue);
    GameType = 1 + game % 3;
    for (int ply = 0; ply < 60; ++ply) {
      position_ = "game " + std::to_string(game) + ", ply " + std::to_string(ply);
      if (ply % 6 == 0) {
        ASSERT_NO_FATAL_FAILURE(CompareAll(1, 4, false));
      }
      if (!RandomMove()) break;
      if (Chance(10)) CastleRight(Pick(1, 4)) = VFalse;
    }
  }
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "");
}

}  // namespace
