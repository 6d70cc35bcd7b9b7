/*
 * Pins down the moves generated for each kind of piece, under each game type and with kingdoms
 * lost or handed over. A table case is laid out on the global board, its first piece is searched,
 * and the count, marks, indicator list and move list are compared with targets written in the
 * exact order of discovery. Further tests cover what each flag writes, how lists grow, what
 * reaches the error log and which pieces of a side can move. All of them work on shared global
 * state, so each must reset it before laying out its position.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"

// Googletest finds this printer by argument-dependent lookup, so it stands beside SquareRef,
// outside the unnamed namespace. With it a failed comparison of targets shows coordinates.
void PrintTo(const SquareRef& s, std::ostream* os) { *os << "(" << s.X << "," << s.Y << ")"; }

namespace {

using Squares = std::vector<SquareRef>;

// A piece to place: "WP" is a White Pawn; a leading '-' freezes it ("-KN", a frozen Black Knight).
struct Pc {
  // The first letter after any '-' is the team and the next the piece, so "KK" is a Black King.
  std::string code;
  int x, y;
};

// X gives 0, no team, and any letter not listed gives 5, a code beyond the four teams; the error
// log tests need both.
int TeamCode(char c) { return c == 'W' ? 1 : c == 'B' ? 2 : c == 'K' ? 3 : c == 'R' ? 4 : c == 'X' ? 0 : 5; }
// The code is the letter's place in the string plus one: N stands at index 4 and gives 5.
int PieceCode(char c) {
  const std::string letters = "PCBRNQK";
  return static_cast<int>(letters.find(c)) + 1;
}

// Hands every moat and keep square of `from` to `to` (0: the kingdom is lost).
void HandKingdom(int from, int to) {
  // Only moat and keep squares change hands, as the battlefield has no kingdom to lose. Several
  // handovers run one after the other, so a later one also moves squares that an earlier one gave
  // to its `from`.
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Region >= RegionMoat && Board(x, y).Owner == from) Board(x, y).Owner = to;
}

// A frozen piece keeps its team and gets a negative piece code: "-KN" is put down as team 3, piece
// -5.
void Place(const std::vector<Pc>& pieces) {
  for (const Pc& p : pieces) {
    bool frozen = p.code[0] == '-';
    std::string c = frozen ? p.code.substr(1) : p.code;
    ovtest::Put(p.x, p.y, TeamCode(c[0]), PieceCode(c[1]) * (frozen ? -1 : 1));
  }
}

struct Kingdom {
  int from, to;
};

// One position: the first piece listed is the mover.
struct MoveCase {
  std::string name;
  int gameType;
  std::vector<Pc> pieces;
  // The order counts as well as the content, and a square may appear twice, as with a King's step
  // and jump onto the same apex.
  Squares targets;
  // Given to or taken from all teams alike, not just the mover.
  bool castleRight = false;
  std::vector<Kingdom> kingdoms = {};
};

// The order matters: HandKingdom reads the regions and owners that LayOutRegions sets, and the
// reset has to come before everything else because it would wipe the position.
void SetUpCase(const MoveCase& c) {
  ResetGameState();
  ovtest::LayOutRegions();
  for (const Kingdom& k : c.kingdoms) HandKingdom(k.from, k.to);
  Place(c.pieces);
  GameType = c.gameType;
  CastleRight.Fill(c.castleRight ? VTrue : VFalse);
}

// The list is read from 1 to MoveCount, so neither element 0 nor stale elements beyond the count
// are compared.
Squares Listed() {
  Squares out;
  for (int i = 1; i <= MoveCount; ++i) out.push_back({MoveList(i).ToX, MoveList(i).ToY});
  return out;
}
Squares Indicated() {
  Squares out;
  for (int i = 1; i <= IndicatorSquareCount; ++i) out.push_back(IndicatorSquares(i));
  return out;
}

// Every target is counted, marked, indicated and listed in the order found, and nothing
// else on the board changes.
void ExpectTargets(const MoveCase& c) {
  SCOPED_TRACE(c.name);
  SetUpCase(c);
  const int x = c.pieces[0].x, y = c.pieces[0].y;
  // The first search has both flags off and must leave the board as it was. The second then starts
  // from the same position and must find the same number while it marks, indicates and lists.
  BoardGrid before = Board;
  EXPECT_EQ(FindMoves(x, y, false, false), static_cast<int>(c.targets.size()));
  EXPECT_EQ(Board, before);
  EXPECT_EQ(FindMoves(x, y, true, true), static_cast<int>(c.targets.size()));
  EXPECT_EQ(Listed(), c.targets);
  EXPECT_EQ(Indicated(), c.targets);
  for (int i = 1; i <= MoveCount; ++i) {
    EXPECT_EQ(MoveList(i).FromX, x);
    EXPECT_EQ(MoveList(i).FromY, y);
  }
  BoardGrid expected = before;
  // A target listed twice still carries a single mark, so setting it again here does no harm.
  for (const SquareRef& t : c.targets) expected(t.X, t.Y).Mark = MarkTarget;
  EXPECT_EQ(Board, expected);
}

// The log is read once, after all the cases: an error raised by any of them fails the test even
// when its targets came out right.
void RunCases(const std::vector<MoveCase>& cases) {
  for (const MoveCase& c : cases) ExpectTargets(c);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "");
}

std::string ErrorLog() { return ovtest::ReadFile(AppPath + "error_main.log"); }

// Neighbours are scanned row by row from the top left, and a double step is found together with
// the step it passes over. A Pawn on (8,13) in anarchy therefore gives (7,12), (8,12), (8,11) and
// only then (9,12). A capture on a foreign moat needs both the moat's owner and the captured piece
// to be no ally.
TEST(Moves, Pawn) {
  // The three cases with a Black Knight on (3,5), in Blue's moat, separate those two conditions.
  // Game type 1 allies White with Blue, so the owner forbids the capture; type 2 allies White with
  // Black, so the piece forbids it; type 3 has no allies and (3,5) becomes a target.
  RunCases({
      {"own moat: step then double step", 1, {{"WP", 8, 13}}, {{8, 12}, {8, 11}}},
      {"own moat, captures an enemy, not an ally (neighbours)", 1, {{"WP", 8, 13}, {"KN", 7, 12}, {"BN", 9, 12}},
       {{7, 12}, {8, 12}, {8, 11}}},
      {"own moat, crossroad allies", 2, {{"WP", 8, 13}, {"KN", 7, 12}, {"BN", 9, 12}}, {{8, 12}, {8, 11}, {9, 12}}},
      {"own moat, anarchy", 3, {{"WP", 8, 13}, {"KN", 7, 12}, {"BN", 9, 12}},
       {{7, 12}, {8, 12}, {8, 11}, {9, 12}}},
      {"own moat, blocked in front", 3, {{"WP", 8, 13}, {"RN", 8, 12}}, {}},
      {"own moat, blocked two ahead", 3, {{"WP", 8, 13}, {"RN", 8, 11}}, {{8, 12}}},
      {"own moat, frozen piece and own piece are no captures", 3, {{"WP", 8, 13}, {"-KN", 7, 12}, {"WN", 9, 12}},
       {{8, 12}, {8, 11}}},
      {"battlefield, four steps in scan order", 1, {{"WP", 8, 8}}, {{8, 7}, {7, 8}, {9, 8}, {8, 9}}},
      {"battlefield, never captures a frozen piece", 3, {{"WP", 8, 8}, {"-KN", 7, 7}, {"-RN", 9, 9}},
       {{8, 7}, {7, 8}, {9, 8}, {8, 9}}},
      {"into an enemy moat", 1, {{"WP", 8, 4}}, {{8, 3}, {7, 4}, {9, 4}, {8, 5}}},
      {"not into an ally's moat", 2, {{"WP", 8, 4}}, {{7, 4}, {9, 4}, {8, 5}}},
      {"into any foreign moat in anarchy", 3, {{"WP", 8, 4}}, {{8, 3}, {7, 4}, {9, 4}, {8, 5}}},
      {"captures in an enemy moat", 1, {{"WP", 8, 4}, {"RN", 7, 3}}, {{7, 3}, {8, 3}, {7, 4}, {9, 4}, {8, 5}}},
      {"no capture in an ally's moat", 2, {{"WP", 8, 4}, {"RN", 7, 3}}, {{7, 4}, {9, 4}, {8, 5}}},
      {"no step or capture into an ownerless moat", 3, {{"WP", 8, 4}, {"RN", 7, 3}}, {{7, 4}, {9, 4}, {8, 5}}, false,
       {{TeamBlack, 0}}},
      {"not back into its own moat", 3, {{"WP", 8, 12}, {"KN", 7, 13}}, {{8, 11}, {7, 12}, {9, 12}}},
      {"moat owner allied (neighbours)", 1, {{"WP", 4, 6}, {"KN", 3, 5}}, {{4, 5}, {5, 6}, {4, 7}}},
      {"piece's team allied (crossroad)", 2, {{"WP", 4, 6}, {"KN", 3, 5}}, {{4, 5}, {3, 6}, {5, 6}, {4, 7}}},
      {"neither allied (anarchy)", 3, {{"WP", 4, 6}, {"KN", 3, 5}}, {{3, 5}, {4, 5}, {3, 6}, {5, 6}, {4, 7}}},
      {"another moat: into the keep only", 1, {{"WP", 8, 3}, {"RN", 7, 2}, {"KN", 9, 2}}, {{7, 2}, {8, 2}, {9, 2}}},
      {"another moat: no ally captured in the keep", 1, {{"WP", 8, 3}, {"BN", 7, 2}}, {{8, 2}}},
      {"another moat: nothing into an ownerless keep", 3, {{"WP", 8, 3}, {"RN", 7, 2}}, {}, false, {{TeamBlack, 0}}},
      {"a moat handed to the mover is its own", 3, {{"WP", 8, 3}}, {{8, 4}, {8, 5}}, false, {{TeamBlack, TeamWhite}}},
      {"own keep", 3, {{"WP", 8, 15}, {"KN", 7, 14}}, {}},
      {"another keep", 3, {{"WP", 8, 1}, {"KN", 7, 0}}, {}},
      {"battlefield corner next to squares off the board", 3, {{"WP", 4, 4}}, {{5, 4}, {4, 5}}},
      {"blue pawn from its moat", 1, {{"BP", 3, 8}}, {{4, 8}, {5, 8}}},
  });
}

TEST(Moves, CastlePawn) {
  // The Knight on (8,7) stands straight ahead, so it blocks a step and cannot be captured. Blue's
  // Knight on (7,7) is spared under game type 1 and taken in anarchy, which is the one target more
  // in the second case; the frozen Rook's team mate on (9,9) is spared in both.
  std::vector<Pc> around = {{"WC", 8, 8}, {"BN", 7, 7}, {"KN", 9, 7}, {"KN", 8, 7}, {"RN", 7, 9}, {"-RN", 9, 9}};
  RunCases({
      {"steps orthogonally, captures diagonally, spares allies and frozen", 1, around,
       {{9, 7}, {7, 8}, {9, 8}, {7, 9}, {8, 9}}},
      {"anarchy captures every other team", 3, around, {{7, 7}, {9, 7}, {7, 8}, {9, 8}, {7, 9}, {8, 9}}},
      {"on its keep apex", 1, {{"WC", 8, 16}}, {{8, 15}}},
      {"into a foreign moat", 1, {{"WC", 8, 4}, {"KN", 7, 3}}, {{7, 3}, {8, 3}, {7, 4}, {9, 4}, {8, 5}}},
      {"nothing in an ownerless moat", 3, {{"WC", 8, 4}, {"KN", 7, 3}}, {{7, 4}, {9, 4}, {8, 5}}, false,
       {{TeamBlack, 0}}},
  });
}

// Leaps are found by row and then from left to right, so both squares two rows up come first.
// Unlike a Pawn, a Knight may land on a moat that has lost its owner.
TEST(Moves, Knight) {
  RunCases({
      {"eight leaps in scan order", 1, {{"WN", 8, 8}},
       {{7, 6}, {9, 6}, {6, 7}, {10, 7}, {6, 9}, {10, 9}, {7, 10}, {9, 10}}},
      {"allies, own and frozen pieces block", 1, {{"WN", 8, 8}, {"BN", 7, 6}, {"KN", 9, 6}, {"-RN", 6, 7}, {"WP", 10, 7}},
       {{9, 6}, {6, 9}, {10, 9}, {7, 10}, {9, 10}}},
      {"at the edge of the array", 1, {{"BN", 0, 8}}, {{2, 7}, {2, 9}}},
      {"ownerless moat squares are open", 3, {{"WN", 8, 5}}, {{7, 3}, {9, 3}, {6, 4}, {10, 4}, {6, 6}, {10, 6}, {7, 7}, {9, 7}},
       false, {{TeamBlack, 0}}},
  });
}

TEST(Moves, King) {
  // Of the eight neighbours of (8,15), (7,16) and (9,16) lie off the board, which leaves six
  // steps.
  const Squares aroundHome = {{7, 14}, {8, 14}, {9, 14}, {7, 15}, {9, 15}, {8, 16}};
  Squares withJump = aroundHome;
  // The castle jump is added after the steps without a look at the apex. With (8,16) empty the
  // square is listed twice, seven targets in all. With the castle pawn on it the step is blocked
  // and only the jump lists it.
  withJump.push_back({8, 16});
  RunCases({
      {"steps, then the castle jump onto the empty apex again", 1, {{"WK", 8, 15}}, withJump, true},
      {"no castle right, no jump", 1, {{"WK", 8, 15}}, aroundHome, false},
      {"jump onto its own castle pawn", 1, {{"WK", 8, 15}, {"WC", 8, 16}},
       {{7, 14}, {8, 14}, {9, 14}, {7, 15}, {9, 15}, {8, 16}}, true},
      {"on the apex itself", 1, {{"WK", 8, 16}}, {{7, 15}, {8, 15}, {9, 15}, {8, 16}}, true},
      {"the jump from anywhere", 1, {{"RK", 8, 8}},
       {{7, 7}, {8, 7}, {9, 7}, {7, 8}, {9, 8}, {7, 9}, {8, 9}, {9, 9}, {16, 8}}, true},
      {"allies and frozen pieces block", 2, {{"WK", 8, 8}, {"KN", 7, 7}, {"BN", 8, 7}, {"-RN", 9, 7}},
       {{8, 7}, {7, 8}, {9, 8}, {7, 9}, {8, 9}, {9, 9}}},
      {"at the edge of the array", 1, {{"BK", 0, 8}}, {{1, 7}, {1, 8}, {1, 9}, {0, 8}}, true},
      {"into ownerless keep squares", 3, {{"KK", 8, 1}}, {{8, 0}, {7, 1}, {9, 1}, {7, 2}, {8, 2}, {9, 2}},
       false, {{TeamBlack, 0}}},
  });
}

// Rays run up, down, left and right for a Rook; up-left, up-right, down-right and down-left for a
// Bishop; a Queen takes the Rook's four and then the Bishop's.
TEST(Moves, RookBishopQueenRays) {
  // Ends at (8,4), the last battlefield square before Black's moat, so that each case can add for
  // itself whether the ray stops on (8,3) or goes on to (8,0).
  const Squares rookUp = {{8, 7}, {8, 6}, {8, 5}, {8, 4}};
  // Appends the rays one after another, so the order of the arguments is the expected order of the
  // list.
  auto join = [](std::initializer_list<Squares> parts) {
    Squares all;
    for (const Squares& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Runs through White's own moat and keep to the apex, since a piece's own kingdom never stops
  // it.
  const Squares down = {{8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14}, {8, 15}, {8, 16}};
  // Ends on (3,8), Blue's moat square: the ray's last square when that moat stops it. Cases where
  // Blue lets White through add (2,8), (1,8) and (0,8).
  const Squares left = {{7, 8}, {6, 8}, {5, 8}, {4, 8}, {3, 8}};
  const Squares right = {{9, 8}, {10, 8}, {11, 8}, {12, 8}, {13, 8}};
  // A foreign moat is entered and ends the ray, unless its owner is an ally or also owns the moat
  // or keep square the piece started from. For the Bishop the second exemption holds only from a
  // keep. With White's and Blue's kingdoms both ownerless, a Bishop on (5,13) stops at (3,11),
  // while a Queen from the same square goes on through (2,10) and (1,9) to (0,8).
  RunCases({
      {"rook: enemy moat stops, ally's moat and keep let through", 1, {{"WR", 8, 8}},
       join({rookUp, {{8, 3}}, down, left, {{2, 8}, {1, 8}, {0, 8}}, right})},
      {"rook: crossroad allies", 2, {{"WR", 8, 8}},
       join({rookUp, {{8, 3}, {8, 2}, {8, 1}, {8, 0}}, down, left, right})},
      {"rook: anarchy stops on every foreign moat", 3, {{"WR", 8, 8}}, join({rookUp, {{8, 3}}, down, left, right})},
      {"rook: an ally blocks, an enemy is the ray's last square", 1, {{"WR", 8, 8}, {"BP", 8, 5}, {"KN", 5, 8}},
       join({{{8, 7}, {8, 6}}, down, {{7, 8}, {6, 8}, {5, 8}}, right})},
      {"rook: enemy captured in an ally's keep", 1, {{"WR", 8, 8}, {"KN", 1, 8}},
       join({rookUp, {{8, 3}}, down, left, {{2, 8}, {1, 8}}, right})},
      {"rook: enemy captured on an ownerless moat", 1, {{"WR", 8, 8}, {"KN", 3, 8}},
       join({rookUp, {{8, 3}}, down, left, right}), false, {{TeamBlue, 0}}},
      {"rook: an empty ownerless moat ends the ray", 1, {{"WR", 8, 8}},
       join({rookUp, {{8, 3}}, down, left, right}), false, {{TeamBlue, 0}}},
      {"rook: a gained moat is crossed", 3, {{"WR", 8, 8}},
       join({rookUp, {{8, 3}, {8, 2}, {8, 1}, {8, 0}}, down, left, right}), false, {{TeamBlack, TeamWhite}}},
      {"rook: frozen and own pieces end the ray at once", 3,
       {{"WR", 8, 8}, {"-KN", 8, 7}, {"-WN", 8, 9}, {"WP", 7, 8}, {"BP", 9, 8}}, {{9, 8}}},
      {"rook: runs along another team's moat", 3, {{"WR", 8, 3}},
       {{8, 2}, {8, 1}, {8, 0}, {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}, {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13},
        {8, 14}, {8, 15}, {8, 16}, {7, 3}, {6, 3}, {5, 3}, {9, 3}, {10, 3}, {11, 3}}},
      {"rook: black rook on white's moat", 1, {{"KR", 5, 13}},
       {{5, 12}, {5, 11}, {5, 10}, {5, 9}, {5, 8}, {5, 7}, {5, 6}, {5, 5}, {5, 4}, {5, 3}, {6, 13}, {7, 13}, {8, 13},
        {9, 13}, {10, 13}, {11, 13}}},
      {"rook: inside a kingdom the exemption follows the owner", 3, {{"RR", 2, 8}},
       {{2, 7}, {2, 6}, {2, 9}, {2, 10}, {1, 8}, {0, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}, {9, 8},
        {10, 8}, {11, 8}, {12, 8}, {13, 8}, {14, 8}, {15, 8}, {16, 8}},
       false, {{TeamBlue, TeamWhite}}},
      {"bishop: leaving its own keep", 1, {{"WB", 8, 15}},
       {{7, 14}, {6, 13}, {5, 12}, {4, 11}, {3, 10}, {2, 9}, {1, 8}, {9, 14}, {10, 13}, {11, 12}, {12, 11}, {13, 10}}},
      {"bishop: leaving a foreign keep", 1, {{"RB", 8, 15}},
       {{7, 14}, {6, 13}, {5, 12}, {4, 11}, {3, 10}, {9, 14}, {10, 13}, {11, 12}, {12, 11}, {13, 10}, {14, 9}, {15, 8}}},
      {"bishop: from the battlefield a foreign moat stops", 1, {{"RB", 4, 11}},
       {{3, 10}, {5, 10}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}, {5, 12}, {6, 13}}},
      {"bishop: on its keep apex", 1, {{"WB", 8, 16}},
       {{7, 15}, {6, 14}, {5, 13}, {4, 12}, {3, 11}, {2, 10}, {1, 9}, {0, 8}, {9, 15}, {10, 14}, {11, 13}, {12, 12},
        {13, 11}}},
      {"bishop: on a moat it has no exemption", 3, {{"RB", 5, 13}},
       {{4, 12}, {3, 11}, {6, 12}, {7, 11}, {8, 10}, {9, 9}, {10, 8}, {11, 7}, {12, 6}, {13, 5}, {6, 14}, {7, 15}, {8, 16}},
       false, {{TeamWhite, 0}, {TeamBlue, 0}}},
      {"queen: rook's rays then bishop's, one square each", 3,
       {{"WQ", 8, 8}, {"WP", 8, 6}, {"WP", 8, 10}, {"WP", 6, 8}, {"WP", 10, 8}, {"WP", 6, 6}, {"WP", 10, 6},
        {"WP", 10, 10}, {"WP", 6, 10}},
       {{8, 7}, {8, 9}, {7, 8}, {9, 8}, {7, 7}, {9, 7}, {9, 9}, {7, 9}}},
      {"queen: the rook's exemption on a diagonal", 3, {{"RQ", 5, 13}},
       {{5, 12}, {5, 11}, {5, 10}, {5, 9}, {5, 8}, {5, 7}, {5, 6}, {5, 5}, {5, 4}, {5, 3}, {6, 13}, {7, 13}, {8, 13},
        {9, 13}, {10, 13}, {11, 13}, {4, 12}, {3, 11}, {2, 10}, {1, 9}, {0, 8}, {6, 12}, {7, 11}, {8, 10}, {9, 9},
        {10, 8}, {11, 7}, {12, 6}, {13, 5}, {6, 14}, {7, 15}, {8, 16}},
       false, {{TeamWhite, 0}, {TeamBlue, 0}}},
      {"queen: two kingdoms of one owner", 3, {{"RQ", 7, 15}},
       {{7, 14}, {7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}, {7, 8}, {7, 7}, {7, 6}, {7, 5}, {7, 4}, {7, 3},
        {8, 15}, {9, 15}, {6, 14}, {5, 13}, {4, 12}, {3, 11}, {2, 10}, {1, 9}, {0, 8},
        {8, 14}, {9, 13}, {10, 12}, {11, 11}, {12, 10}, {13, 9}, {14, 8}, {15, 7}, {8, 16}},
       false, {{TeamBlue, TeamWhite}}},
  });
}

// To White, which other team is an enemy under each type of game.
TEST(Moves, AllianceOfTheThreeTypesOfGame) {
  struct Case { int gameType, other; bool enemy; };
  // Game types 0 and 4 are unknown: there the other team is neither an enemy nor an ally, so both
  // the capture and AreAllied must fail.
  std::vector<Case> cases = {{1, 2, false}, {1, 3, true}, {1, 4, true}, {2, 2, true}, {2, 3, false}, {2, 4, true},
                             {3, 2, true},  {3, 3, true}, {3, 4, true}, {0, 4, false}, {4, 3, false}};
  for (const Case& c : cases) {
    // Each mover with the other team's Queen where it could capture it: one more target
    // than with a piece of its own team there, exactly when that team is an enemy.
    struct Mover { const char* code; int tx, ty; };
    // The coordinates are a square that the mover on (8,8) could capture on: diagonal for both
    // pawns, two squares along a ray for Rook, Bishop and Queen. With the ray blocked there,
    // nothing behind it can alter the count.
    for (Mover m : {Mover{"WN", 9, 6}, Mover{"WC", 9, 7}, Mover{"WK", 9, 7}, Mover{"WR", 8, 6}, Mover{"WP", 9, 7},
                    Mover{"WB", 10, 6}, Mover{"WQ", 8, 6}}) {
      SCOPED_TRACE(std::string(m.code) + " game type " + std::to_string(c.gameType) + " other " + std::to_string(c.other));
      SetUpCase({"", c.gameType, {{m.code, 8, 8}}, {}});
      Board(m.tx, m.ty).Piece = PieceQueen;
      Board(m.tx, m.ty).Team = TeamWhite;
      int blocked = FindMoves(8, 8, false, false);
      Board(m.tx, m.ty).Team = c.other;
      EXPECT_EQ(FindMoves(8, 8, false, false), blocked + (c.enemy ? 1 : 0));
    }
    // Not being an enemy is not enough to be allied: the game type must also be one of the three
    // known ones.
    EXPECT_EQ(AreAllied(TeamWhite, c.other), !c.enemy && c.gameType >= 1 && c.gameType <= 3);
    EXPECT_EQ(AreAllied(c.other, TeamWhite), AreAllied(TeamWhite, c.other));
  }
  // The loop leaves the unknown game type 4 behind, so a known one is needed here. A team is not
  // its own ally, and neither is "no team".
  GameType = 1;
  EXPECT_FALSE(AreAllied(TeamWhite, TeamWhite));
  EXPECT_FALSE(AreAllied(0, 0));
  EXPECT_TRUE(AreAllied(TeamBlack, TeamRed));
}

// The alliance test admits nothing under an unknown type. For the Rook this has two effects: the
// Knight on (8,5) ends the ray without becoming a target, and no foreign moat stops the other
// rays, which reach the edges. Steps on the battlefield and the King's jump need no such test and
// remain.
TEST(Moves, UnknownGameTypeCapturesNothingAndCrossesEveryMoat) {
  RunCases({
      {"rook", 4, {{"WR", 8, 8}, {"KN", 8, 5}},
       {{8, 7}, {8, 6}, {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14}, {8, 15}, {8, 16}, {7, 8}, {6, 8}, {5, 8},
        {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}, {9, 8}, {10, 8}, {11, 8}, {12, 8}, {13, 8}, {14, 8}, {15, 8}, {16, 8}}},
      {"pawn keeps the moves without an alliance test", 0, {{"WP", 8, 4}, {"RN", 7, 3}}, {{7, 4}, {9, 4}, {8, 5}}},
      {"pawn from its moat", -1, {{"WP", 8, 13}, {"KN", 7, 12}}, {{8, 12}, {8, 11}}},
      {"castle pawn", 0, {{"WC", 8, 8}, {"KN", 7, 7}}, {{8, 7}, {7, 8}, {9, 8}, {8, 9}}},
      {"king", 4, {{"WK", 8, 8}, {"KN", 7, 7}}, {{8, 7}, {9, 7}, {7, 8}, {9, 8}, {7, 9}, {8, 9}, {9, 9}, {8, 16}}, true},
  });
}

class MovesLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ovtest::LayOutRegions();
  }
  // Counts log entries with this procedure and error number. The line break after the number is
  // part of the search text, so 9 does not match an entry for 91.
  static int Blocks(const std::string& sub, int errNum) {
    std::string what = "Module = modOSV\r\nSub = " + sub + "\r\nErrNum = " + std::to_string(errNum) + "\r\n";
    std::string log = ErrorLog();
    int n = 0;
    for (auto p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(MovesLog, SquareOutsideTheArrayIsReportedAndGivesNoMoves) {
  // One answer is enough for four failing calls: only the first error may open a message box,
  // which the last check confirms.
  ovtest::Boxes::Answer(vbOK);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{17, 8}, {-1, 8}, {8, 17}, {8, -1}}) {
    EXPECT_EQ(FindMoves(x, y, true, true), 0);
  }
  // At least one entry for each of the four squares; a single call may log more than one.
  EXPECT_GE(Blocks("FindMoves", 9), 4);
  EXPECT_EQ(MoveCount, 0);
  EXPECT_EQ(IndicatorSquareCount, 0);
  EXPECT_EQ(ovtest::Boxes::Calls().size(), 1u);
}

TEST_F(MovesLog, KingOfNoTeamIsReportedAndKeepsItsSteps) {
  Place({{"XK", 8, 8}});
  ovtest::Boxes::Answer(vbOK);
  // The eight steps are recorded before the castle jump is tried. For team 0 the jump fails with a
  // logged error, and the moves already listed must survive it.
  EXPECT_EQ(FindMoves(8, 8, false, true), 8);
  EXPECT_EQ(Blocks("FindMoves", 9), 1);
  // A piece of a team code beyond 4 has no ally to compare with: it captures nothing.
  Place({{"ZR", 8, 8}, {"WN", 8, 6}});
  GameType = 1;
  // Up there is only (8,7), as the Knight on (8,6) blocks without being captured. The other three
  // rays cross the moats to the edge with eight squares each, 25 in all.
  EXPECT_EQ(FindMoves(8, 8, false, false), 1 + 8 + 8 + 8);
}

TEST(MovesRecord, FlagsDecideWhatIsWritten) {
  MoveCase c{"", 1, {{"WN", 8, 8}, {"KN", 9, 6}}, {}};
  const Squares targets = {{7, 6}, {9, 6}, {6, 7}, {10, 7}, {6, 9}, {10, 9}, {7, 10}, {9, 10}};
  SetUpCase(c);
  // Lists that already hold entries are only added to; a stale element beyond the count
  // does not leak its scores into a new move.
  MoveList.ReDim(3);
  // The list has room up to 3 but only element 1 counts, so the next move must overwrite element
  // 2, including the scores put there below.
  MoveCount = 1;
  MoveList(1) = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  MoveList(2) = {0, 0, 0, 0, 50, 60, 70, 80, 90};
  AddIndicatorSquare(16, 16);
  BoardGrid before = Board;

  EXPECT_EQ(FindMoves(8, 8, true, false), 8);
  EXPECT_EQ(MoveCount, 1);
  Squares indicated = Indicated();
  EXPECT_EQ(indicated.front(), (SquareRef{16, 16}));
  EXPECT_EQ(Squares(indicated.begin() + 1, indicated.end()), targets);

  // The marks of the first search have to go, or the board could not equal the earlier copy after
  // the two searches that only list moves.
  ClearSquareMarks();
  ClearIndicatorSquares();
  EXPECT_EQ(FindMoves(8, 8, false, true), 8);
  EXPECT_EQ(FindMoves(8, 8, false, true), 8);  // listed again, nothing merged
  EXPECT_EQ(Board, before);
  EXPECT_EQ(IndicatorSquareCount, 0);
  // One entry from before and twice eight new ones.
  ASSERT_EQ(MoveCount, 17);
  EXPECT_EQ(MoveList(1), (MoveRecord{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (int i = 2; i <= 17; ++i) {
    // Entries 2 to 9 are the first search and 10 to 17 the second, so the index starts again at 0
    // for i = 10.
    const SquareRef& t = targets[(i - 2) % 8];
    EXPECT_EQ(MoveList(i), (MoveRecord{8, 8, t.X, t.Y, 0, 0, 0, 0, 0})) << i;
  }
}

// A frozen piece, an empty battlefield square and an empty square off the diamond all lie inside
// the array; none may leave a trace, even with both flags on.
TEST(MovesRecord, EmptySquareAndFrozenPieceHaveNoMoves) {
  MoveCase c{"", 3, {{"-WQ", 8, 8}}, {}};
  SetUpCase(c);
  BoardGrid before = Board;
  EXPECT_EQ(FindMoves(8, 8, true, true), 0);
  EXPECT_EQ(FindMoves(9, 9, true, true), 0);
  EXPECT_EQ(FindMoves(0, 0, true, true), 0);
  EXPECT_EQ(Board, before);
  EXPECT_EQ(MoveCount, 0);
  EXPECT_EQ(IndicatorSquareCount, 0);
}

TEST(MovesRecord, IndicatorList) {
  ResetGameState();
  AddIndicatorSquare(3, 4);
  AddIndicatorSquare(5, 6);
  EXPECT_EQ(IndicatorSquareCount, 2);
  EXPECT_EQ(IndicatorSquares.UBound(), 2);
  EXPECT_EQ(IndicatorSquares(2), (SquareRef{5, 6}));
  ClearIndicatorSquares();
  EXPECT_EQ(IndicatorSquareCount, 0);
  // Clearing leaves element 0 alone, so the next addition goes to place 1 again.
  EXPECT_EQ(IndicatorSquares.UBound(), 0);
  AddIndicatorSquare(7, 8);
  EXPECT_EQ(IndicatorSquareCount, 1);
  EXPECT_EQ(IndicatorSquares(1), (SquareRef{7, 8}));
  EXPECT_EQ(IndicatorSquares(0), (SquareRef{}));
}

TEST(MoveablePieces, FoundRowByRowMarkedAndListedAsAsked) {
  // Three of White's five pieces can move. The castle pawn on (8,16) is blocked by its King and
  // has nothing to capture, and a Pawn in its own keep, like the one on (7,14), has no moves.
  // Black's only Pawn is stuck in its keep in the same way.
  MoveCase c{"", 1,
             {{"WR", 10, 4}, {"WP", 5, 13}, {"WK", 8, 15}, {"WC", 8, 16}, {"WP", 7, 14}, {"KP", 8, 2}},
             {}};
  SetUpCase(c);
  Board(8, 8).Mark = MarkTarget;  // an earlier mark stays
  const Squares movable = {{10, 4}, {5, 13}, {8, 15}};
  BoardGrid expected = Board;
  for (const SquareRef& s : movable) expected(s.X, s.Y).Mark = MarkMoveable;

  // Movable pieces are marked even with both flags off; the flags decide only about the two lists.
  EXPECT_EQ(FindMoveablePieces(TeamWhite, false, false), 3);
  EXPECT_EQ(Board, expected);
  EXPECT_EQ(IndicatorSquareCount, 0);
  EXPECT_EQ(MoveablePieceCount, 0);
  EXPECT_EQ(MoveCount, 0);

  EXPECT_EQ(FindMoveablePieces(TeamWhite, true, true), 3);
  EXPECT_EQ(Indicated(), movable);
  Squares listed;
  for (int i = 1; i <= MoveablePieceCount; ++i) listed.push_back(MoveablePieces(i));
  EXPECT_EQ(listed, movable);
  EXPECT_EQ(Board, expected);

  // None of these has a movable piece, so the marks and the counts of 3 from White's search must
  // stay as they are.
  for (int team : std::vector<int>{TeamBlack, TeamBlue, 0, 9}) {
    EXPECT_EQ(FindMoveablePieces(team, true, true), 0) << team;
    EXPECT_EQ(Board, expected) << team;
    EXPECT_EQ(IndicatorSquareCount, 3) << team;
    EXPECT_EQ(MoveablePieceCount, 3) << team;
  }
  EXPECT_EQ(ErrorLog(), "");
}

// The start position from the real pack, as the computer lists a side's moves.
TEST(MoveablePieces, StartPositionMovesOfEachSide) {
  ResetGameState();
  ovtest::LoadStartPosition(ovtest::BuiltProgramFolder() + "r.cpd", AppPath + "temp");
  // Each side has nine movable pieces: seven Pawns with two moves each, a Knight with two and the
  // King with one, 17 moves in all. The equal counts for every team also require that each listing
  // starts afresh.
  for (int team = 1; team <= 4; ++team) {
    EXPECT_EQ(ovtest::ListAllMoves(team), 9) << team;
    EXPECT_EQ(MoveCount, 17) << team;
  }
  // White's, in the order the computer sees them.
  std::vector<MoveRecord> white;
  // Row 13 is searched first, from left to right, so the Pawns come before the Knight in row 14
  // and the King in row 15. Each Pawn's single step precedes its double step.
  for (int x = 5; x <= 11; ++x) {
    white.push_back({x, 13, x, 12});
    white.push_back({x, 13, x, 11});
  }
  white.push_back({7, 14, 6, 12});
  white.push_back({7, 14, 8, 12});
  white.push_back({8, 15, 8, 16});
  ovtest::ListAllMoves(TeamWhite);
  std::vector<MoveRecord> got;
  for (int i = 1; i <= MoveCount; ++i) got.push_back(MoveList(i));
  EXPECT_EQ(got, white);
  EXPECT_EQ(ErrorLog(), "");
}

TEST(Moves, OnTheBoardAndKeepApex) {
  ResetGameState();
  ovtest::LayOutRegions();
  EXPECT_TRUE(IsOnBoard(8, 16));
  EXPECT_TRUE(IsOnBoard(0, 8));
  // (4,3) lies inside the 17 by 17 array but off the diamond. The two squares after it lie outside
  // the array and must give false instead of an error.
  EXPECT_FALSE(IsOnBoard(4, 3));
  EXPECT_FALSE(IsOnBoard(17, 8));
  EXPECT_FALSE(IsOnBoard(8, -1));
  EXPECT_EQ(KeepApex(TeamWhite), (SquareRef{8, 16}));
  EXPECT_EQ(KeepApex(TeamBlue), (SquareRef{0, 8}));
  EXPECT_EQ(KeepApex(TeamBlack), (SquareRef{8, 0}));
  EXPECT_EQ(KeepApex(TeamRed), (SquareRef{16, 8}));
  // Only teams 1 to 4 have an apex; other codes throw instead of returning some default square.
  EXPECT_THROW(KeepApex(0), RuntimeError);
  EXPECT_THROW(KeepApex(5), RuntimeError);
}

}  // namespace
