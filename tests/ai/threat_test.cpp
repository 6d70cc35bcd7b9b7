/*
 * Checks the two threat tests on small hand-made positions in AIboard. Each table row places a few
 * pieces, asks both tests about one target square and states the two answers expected, which
 * differ where an adjacent King or the keep rule is involved. Further tests follow the log line
 * that the full test writes for the attacker it finds, and the error report for a square off the
 * grid. The pieces, the game type and the log level are shared global state, so each test sets up
 * what it needs before asking.
 */
#include "platform/msgbox.h"
#include "tests/ai/aitest.h"

namespace {
using aitest::Put;

struct Piece {
  int x, y, team, piece;
};
struct ThreatCase {
  const char* name;
  int gameType;
  // The target's own piece is listed here too, usually first. A row without it asks about an empty
  // square.
  std::vector<Piece> pieces;
  int tx, ty;  // the target square
  // The expected answers of TestThreat and TestMoatlessThreat, in that order.
  bool full, moatless;
  // The default is -1 because 0 is a real value here: it makes the square ownerless.
  int ownerOverride = -1;  // Owner of the target square, when set
};

void PrintTo(const ThreatCase& c, std::ostream* os) { *os << c.name; }

class ThreatTests : public aitest::AiTest, public ::testing::WithParamInterface<ThreatCase> {};

TEST_P(ThreatTests, AnswersAsTheRulesSay) {
  const ThreatCase& c = GetParam();
  GameType = c.gameType;
  for (const Piece& p : c.pieces) Put(AIboard, p.x, p.y, p.team, p.piece);
  // Replaces the owner from the board layout. The row AlliedPawnOwnerlessMoat uses it to show that
  // the Pawn attacks once the moat at 8,3 belongs to nobody.
  if (c.ownerOverride >= 0) AIboard(c.tx, c.ty).Owner = c.ownerOverride;
  // The whole grid is compared afterwards, because the tests must only read the board; move
  // scoring relies on it between one question and the next.
  const BoardGrid before = AIboard;
  EXPECT_EQ(TestThreat(c.tx, c.ty), ToVBool(c.full));
  EXPECT_EQ(TestMoatlessThreat(c.tx, c.ty), ToVBool(c.moatless));
  EXPECT_TRUE(AIboard == before);
}

// Short names keep each table row on a line. K is the Black team, while the King piece is Ki and
// the Knight is N.
constexpr int W = TeamWhite, B = TeamBlue, K = TeamBlack, R = TeamRed;
constexpr int P = PiecePawn, C = PieceCastlePawn, Bi = PieceBishop, Ro = PieceRook, N = PieceKnight,
              Q = PieceQueen, Ki = PieceKing;

// A row reads name, game type, pieces as x, y, team and kind, target square, full answer, moatless
// answer and an optional owner. A minus sign before a kind makes a frozen piece, which neither
// attacks nor can be attacked but still blocks. In QueenFromBattlefieldIntoKeep the Queen at 8,6
// has a clear line to the King at 8,1, yet the keep rule stops it in the full test, giving false
// and true. From the moat at 8,3 the same Queen gives true twice.
const ThreatCase kCases[] = {
    {"EmptyTarget", 3, {{9, 8, R, Q}}, 8, 8, false, false},
    {"FrozenTarget", 3, {{8, 8, W, -Ro}, {9, 8, R, Q}}, 8, 8, false, false},
    {"FrozenAdjacentQueen", 3, {{8, 8, W, Ro}, {9, 9, R, -Q}}, 8, 8, false, false},
    {"FrozenKnight", 3, {{8, 8, W, Ro}, {9, 10, R, -N}}, 8, 8, false, false},
    {"FrozenPieceBlocksRay", 3, {{8, 8, W, Ro}, {8, 6, K, -P}, {8, 5, R, Ro}}, 8, 8, false, false},
    {"RookOnClearRay", 3, {{8, 8, W, Ro}, {8, 5, R, Ro}}, 8, 8, true, true},
    {"PawnDiagonalForward", 3, {{8, 8, K, Ro}, {7, 9, W, P}}, 8, 8, true, true},
    {"PawnDiagonalBackward", 3, {{8, 8, K, Ro}, {7, 7, W, P}}, 8, 8, true, true},
    {"PawnStraightDoesNotAttack", 3, {{8, 8, K, Ro}, {8, 9, W, P}}, 8, 8, false, false},
    {"AdjacentKnightDoesNotAttack", 3, {{8, 8, K, Ro}, {9, 9, W, N}}, 8, 8, false, false},
    {"DiagonalRookDoesNotAttackAdjacent", 3, {{8, 8, K, Ro}, {9, 9, W, Ro}}, 8, 8, false, false},
    {"StraightBishopDoesNotAttack", 3, {{8, 8, K, Ro}, {8, 6, W, Bi}}, 8, 8, false, false},
    {"DiagonalBishopOnRay", 3, {{8, 8, K, Ro}, {5, 5, W, Bi}}, 8, 8, true, true},
    {"DiagonalCastlePawnAdjacent", 3, {{8, 8, K, Ro}, {9, 7, W, C}}, 8, 8, true, true},
    {"StraightCastlePawnDoesNotAttack", 3, {{8, 8, K, Ro}, {9, 8, W, C}}, 8, 8, false, false},
    {"CastlePawnTwoAwayDoesNotAttack", 3, {{8, 8, K, Ro}, {10, 10, W, C}}, 8, 8, false, false},
    {"AdjacentKingStraight", 3, {{8, 8, K, Ro}, {9, 8, W, Ki}}, 8, 8, true, false},
    {"AdjacentKingDiagonal", 3, {{8, 8, K, Ro}, {7, 9, W, Ki}}, 8, 8, true, false},
    {"KnightOverPieces", 3,
     {{8, 8, K, Ro}, {9, 10, W, N}, {8, 9, K, P}, {9, 9, K, P}, {9, 8, K, P}, {8, 10, K, P}},
     8, 8, true, true},
    {"OwnKnightDoesNotAttack", 3, {{8, 8, K, Ro}, {9, 10, K, N}}, 8, 8, false, false},
    {"OwnPieceBlocksRay", 3, {{8, 8, W, Ro}, {8, 6, W, P}, {8, 5, R, Q}}, 8, 8, false, false},
    {"HostilePawnBlocksRay", 3, {{8, 8, W, Ro}, {8, 6, B, P}, {8, 5, R, Q}}, 8, 8, false, false},
    // Allied Neighbors: a Black target, a Blue Pawn diagonally next to it.
    {"AlliedPawnExceptionOwnMoat", 1, {{8, 3, K, Ro}, {7, 4, B, P}}, 8, 3, false, false},
    {"AlliedPawnExceptionAllyMoat", 1, {{13, 8, K, Ro}, {12, 7, B, P}}, 13, 8, false, false},
    {"AlliedPawnOnBattlefield", 1, {{8, 8, K, Ro}, {7, 7, B, P}}, 8, 8, true, true},
    {"AlliedPawnInKeep", 1, {{8, 2, K, Ro}, {9, 3, B, P}}, 8, 2, true, true},
    {"AlliedPawnWhiteMoat", 1, {{8, 13, K, Ro}, {7, 12, B, P}}, 8, 13, true, true},
    {"AlliedPawnBlueMoat", 1, {{3, 8, K, Ro}, {4, 7, B, P}}, 3, 8, true, true},
    {"AlliedPawnOwnerlessMoat", 1, {{8, 3, K, Ro}, {7, 4, B, P}}, 8, 3, true, true, 0},
    {"AlliedPawnIsNotHostile", 1, {{8, 8, K, Ro}, {7, 7, R, P}}, 8, 8, false, false},
    // Anarchy: only the target's own moat shields it from a pawn.
    {"AnarchyPawnOwnMoat", 3, {{8, 13, W, Ro}, {7, 12, R, P}}, 8, 13, false, false},
    {"AnarchyPawnOtherMoat", 3, {{8, 3, W, Ro}, {7, 4, R, P}}, 8, 3, true, true},
    {"AnarchyPawnsOwnMoat", 3, {{13, 8, W, Ro}, {12, 7, R, P}}, 13, 8, true, true},
    {"AnarchyTeamlessTargetInOwnerlessMoat", 3, {{8, 3, 0, Ro}, {7, 4, R, P}}, 8, 3, false, false, 0},
    // The keep rule: a keep is shielded from the battlefield along a ray.
    {"QueenFromBattlefieldIntoKeep", 3, {{8, 1, K, Ki}, {8, 6, W, Q}}, 8, 1, false, true},
    {"QueenOnThatMoat", 3, {{8, 1, K, Ki}, {8, 3, W, Q}}, 8, 1, true, true},
    {"RookInKeepOntoBattlefield", 3, {{8, 5, W, P}, {8, 2, R, Ro}}, 8, 5, true, true},
    // Allies in line block and attack nothing.
    {"AlliedQueenBlocks", 1, {{8, 8, K, Ro}, {8, 6, R, Q}, {8, 5, W, Q}}, 8, 8, false, false},
    {"AlliedQueenAlone", 2, {{8, 8, K, Ro}, {8, 5, W, Q}}, 8, 8, false, false},
    {"CrossroadEnemyQueen", 2, {{8, 8, K, Ro}, {8, 5, B, Q}}, 8, 8, true, true},
    {"UnknownGameType", 4, {{8, 8, K, Ro}, {8, 5, W, Q}, {9, 9, W, P}}, 8, 8, false, false},
    {"GameTypeZero", 0, {{8, 8, K, Ro}, {9, 8, W, Ki}}, 8, 8, false, false},
    // The edge of the grid and off-board squares are never read as attackers.
    {"KeepApexNearEdge", 3, {{0, 8, B, Ki}, {2, 7, W, N}}, 0, 8, true, true},
    {"OffBoardSquareHoldsNothing", 3, {{4, 4, W, Ro}, {3, 3, R, Q}}, 4, 4, false, false},
};

// The row names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Board, ThreatTests, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ThreatLog : public aitest::AiTest {};

// Both the Knight and the Queen attack the Rook at first, so the line written shows the search
// order. Taking the Knight away leaves the Queen at 8,5, three squares up an open file.
TEST_F(ThreatLog, FullTestNamesTheFirstAttackerFoundAtLevelThree) {
  GameType = 3;
  Put(AIboard, 8, 8, TeamWhite, PieceRook);
  Put(AIboard, 9, 10, TeamRed, PieceKnight);  // knight squares come before rays
  Put(AIboard, 8, 5, TeamBlack, PieceQueen);
  OpenAiLog();
  EXPECT_EQ(TestThreat(8, 8), VTrue);
  EXPECT_EQ(TestMoatlessThreat(8, 8), VTrue);  // writes nothing
  Put(AIboard, 9, 10, 0, 0);
  EXPECT_EQ(TestThreat(8, 8), VTrue);
  Put(AIboard, 8, 5, 0, 0);
  EXPECT_EQ(TestThreat(8, 8), VFalse);  // no attacker, no line
  const auto lines = aitest::LogLines();
  // Four banner lines plus one for each full test that found an attacker. The moatless call and
  // the last call add none.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "               *** Threat from Red Knight at 9,10");
  EXPECT_EQ(lines[5], "               *** Threat from Black Queen at 8,5");
}

TEST_F(ThreatLog, NothingIsWrittenBelowLevelThree) {
  GameType = 3;
  Put(AIboard, 8, 8, TeamWhite, PieceRook);
  Put(AIboard, 9, 8, TeamRed, PieceKing);
  OpenAiLog();
  // Lowered after the log is open, so the banner is there but the threat line is held back. The
  // King next to the Rook makes the answer true, which shows that only the writing depends on the
  // level.
  LogLevel = 2;
  EXPECT_EQ(TestThreat(8, 8), VTrue);
  EXPECT_EQ(aitest::LogLines().size(), 4u);  // the opening banner only
}

}  // namespace

namespace {
class ThreatErrors : public aitest::AiTest {};

TEST_F(ThreatErrors, ASquareOffTheGridIsReportedAndAnswersFalse) {
  // One answer serves both calls: the error box appears for the first error of a run only, while
  // the log gets an entry for each.
  ovtest::Boxes::Answer(vbOK);
  // The grid runs from 0 to 16, so 17 is one past the end, and the -1 in the next call is one
  // before the start.
  EXPECT_EQ(TestThreat(17, 8), VFalse);
  EXPECT_EQ(TestMoatlessThreat(8, -1), VFalse);
  const std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  // Error 9 is the Basic number for a subscript out of range. Module, routine and number are
  // searched as one block, so they must belong to the same entry.
  EXPECT_NE(log.find("Module = modOSV\r\nSub = TestThreat\r\nErrNum = 9\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Module = modOSV\r\nSub = TestMoatlessThreat\r\nErrNum = 9\r\n"), std::string::npos) << log;
}
}  // namespace
