/*
 * Checks the lists of captured pieces kept for each holder and the short history of moves. Every
 * test starts from a reset game state, changes the global lists through the rules' functions and
 * reads them back. The removal cases share one test body, fed from a table of additions, removals
 * and expected leftovers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/dungeons.h"
#include "rules/state.h"

namespace {
class DungeonsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameState(); }
};

// Prisoners are numbered from 1 to Count, so element 0 is left out of the copy.
std::vector<Prisoner> Held(int holder) {
  std::vector<Prisoner> out;
  for (int i = 1; i <= Dungeons(holder).Count; ++i) out.push_back(Dungeons(holder).Pieces(i));
  return out;
}

// Prisoners added in order, then removals, and what is left (oldest first).
struct RemovalCase {
  const char* name;
  std::vector<Prisoner> added;
  std::vector<Prisoner> removed;
  std::vector<Prisoner> left;
};

class Removal : public DungeonsTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(Removal, TakesTheEarliestMatchAndKeepsTheOrder) {
  for (const Prisoner& p : GetParam().added) AddPieceToDungeon(TeamRed, p.Team, p.Piece);
  for (const Prisoner& p : GetParam().removed) RemovePieceFromDungeon(TeamRed, p.Team, p.Piece);
  EXPECT_EQ(Held(TeamRed), GetParam().left);
  for (int h = 1; h <= 3; ++h) EXPECT_EQ(Dungeons(h).Count, 0);
}

const Prisoner WN{1, 5}, WR{1, 4}, BQ{2, 6}, KB{3, 3}, KK{3, 7};
// FirstOfTwoEqual must drop the WN at place 1, not its equal at place 3. All asks for three
// removals of two pieces, and the third must change nothing.
INSTANTIATE_TEST_SUITE_P(
    Dungeon, Removal,
    ::testing::Values(RemovalCase{"FromEmpty", {}, {WN}, {}}, RemovalCase{"NotHeld", {WN, BQ}, {WR, {2, 5}}, {WN, BQ}},
                      RemovalCase{"FirstOfTwoEqual", {WN, BQ, WN, KB}, {WN}, {BQ, WN, KB}},
                      RemovalCase{"Middle", {WN, BQ, KB, KK}, {BQ}, {WN, KB, KK}},
                      RemovalCase{"Newest", {WN, BQ, KB}, {KB}, {WN, BQ}},
                      RemovalCase{"All", {WN, WN}, {WN, WN, WN}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DungeonsTest, AdditionAfterRemovingTheNewestTakesTheFreedPlace) {
  AddPieceToDungeon(2, 1, 5);
  AddPieceToDungeon(2, 3, 6);
  RemovePieceFromDungeon(2, 3, 6);
  EXPECT_EQ(Dungeons(2).Count, 1);
  // Count is back at 1, so this prisoner must land at place 2.
  AddPieceToDungeon(2, 4, 4);
  EXPECT_EQ(Held(2), (std::vector<Prisoner>{{1, 5}, {4, 4}}));
  EXPECT_EQ(Dungeons(2).Pieces(0), Prisoner{});
}

TEST_F(DungeonsTest, HistoryKeepsTheLastThreeMovesNewestFirst) {
  AddHistoricMove(8, 13, 8, 11, 1, false);
  EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 13, 8, 11, 1, VFalse}));
  EXPECT_EQ(MoveHistory(1).FromX, 0);
  EXPECT_EQ(MoveHistory(2).FromY, 0);
  AddHistoricMove(3, 8, 5, 8, 2, true);
  AddHistoricMove(8, 3, 8, 5, 3, false);
  AddHistoricMove(13, 8, 11, 8, 4, true);
  // Four moves went in and three are kept, so the first one has dropped out.
  EXPECT_EQ(MoveHistory(0), (HistoricMove{13, 8, 11, 8, 4, VTrue}));
  EXPECT_EQ(MoveHistory(1), (HistoricMove{8, 3, 8, 5, 3, VFalse}));
  EXPECT_EQ(MoveHistory(2), (HistoricMove{3, 8, 5, 8, 2, VTrue}));
}
}  // namespace
