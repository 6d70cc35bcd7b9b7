/*
 * Checks the verdict of AdvancesPawn on single steps: a case sets CurrentTeam and GameType, marks
 * teams as out, and passes the two squares. No piece is put on the board, so the expected answers
 * rest on the coordinates, the sides and who is still in play.
 */
#include "tests/ai/aitest.h"

namespace {

struct AdvanceCase {
  const char* name;
  int team, gameType;
  int x1, y1, x2, y2;
  bool expected;
  std::vector<int> out = {};  // teams already out
};

void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class AdvanceTests : public aitest::AiTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTests, JudgesTheMoveTowardEnemyMoats) {
  const AdvanceCase& c = GetParam();
  CurrentTeam = c.team;
  GameType = c.gameType;
  for (int t : c.out) TeamOut(t) = VTrue;
  // The plain bool is converted so that both sides are compared in the same form.
  EXPECT_EQ(AdvancesPawn(c.x1, c.y1, c.x2, c.y2), ToVBool(c.expected));
}

// A smaller y nears Black, a larger y White, a larger x Red and a smaller x Blue. Game type 1
// pairs White with Blue, type 2 White with Black, and type 3 pairs nobody, so White's step from 8,
// 8 to 7, 8 counts in types 2 and 3 but not in type 1.
const AdvanceCase kCases[] = {
    // Each enemy is measured by its own line.
    {"TowardBlack", TeamWhite, 1, 8, 8, 8, 7, true},
    {"NotTowardWhiteUpward", TeamBlack, 1, 8, 8, 8, 7, false},
    {"TowardRed", TeamWhite, 1, 8, 8, 9, 8, true},
    {"NotTowardBlueRightward", TeamRed, 1, 8, 8, 9, 8, false},
    // One row nearer White but one column out of the band.
    {"OutOfTheBandDoesNotAdvance", TeamBlue, 2, 6, 8, 5, 9, false},
    {"InsideTheBandAdvances", TeamBlue, 2, 6, 8, 7, 9, true},
    {"SidewaysInTheBand", TeamBlack, 1, 7, 8, 8, 8, false},
    {"IntoTheEnemyKeepStillAdvances", TeamBlack, 1, 8, 13, 8, 14, true},
    {"DeeperInTheKeep", TeamBlack, 1, 8, 14, 8, 15, true},
    {"OneEnemySuffices", TeamWhite, 1, 8, 8, 7, 7, true},
    {"OnlyTheRecededEnemyInPlay", TeamWhite, 1, 8, 8, 7, 7, false, {TeamBlack}},
    {"EveryEnemyOut", TeamWhite, 1, 8, 8, 8, 7, false, {TeamBlack, TeamRed}},
    {"AlliesAreNoTargets", TeamWhite, 1, 8, 8, 7, 8, false},
    {"AnarchyCountsEveryOtherTeam", TeamWhite, 3, 8, 8, 7, 8, true},
    {"AnarchyNotTowardOwnMoat", TeamWhite, 3, 8, 8, 8, 9, false},
    {"CrossroadAlliesWhiteAgainstBlue", TeamWhite, 2, 8, 8, 7, 8, true},
    {"CrossroadAlliesNotTowardAlly", TeamWhite, 2, 8, 8, 8, 7, false},
    {"UnknownGameType", TeamWhite, 4, 8, 8, 8, 7, false},
    {"NoTeamToMove", 0, 3, 8, 8, 8, 7, false},
    {"TeamOutOfRange", 5, 3, 8, 8, 8, 7, false},
};

// The case names become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(Moves, AdvanceTests, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
