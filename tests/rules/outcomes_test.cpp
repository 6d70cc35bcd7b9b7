/*
 * Checks what happens to a kingdom's squares, pieces and prisoners when it falls, then the
 * material count and the search for a King. The rules work on the global Board and Dungeons, so
 * each test resets the game, puts pieces by hand, calls a rule and compares the globals with
 * expected values. Bad arguments are tested through the error log on disk, where the name of the
 * reporting routine is counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/apppath.h"
#include "platform/errorlog.h"
#include "rules/dungeons.h"
#include "rules/outcomes.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"

namespace {
using ovtest::LayOutRegions;
using ovtest::Put;

// Counts over the whole log file, so an expected 0 or 1 holds only while no earlier entry names
// the same routine.
int ErrorBlocks(const std::string& sub) {
  std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  int n = 0;
  // The line end in the pattern stops a name from matching a longer one that begins with it. The
  // step ++at moves past the hit, or find would return the same place forever.
  for (std::size_t at = 0; (at = log.find("Sub = " + sub + "\r\n", at)) != std::string::npos; ++at) ++n;
  return n;
}

class Outcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The board and dungeons are globals that outlive a test, so pieces of the previous one must
    // go first.
    ResetGameState();
    ErrorShown = true;  // errors are expected in some cases: log them without the box
    LayOutRegions();
  }
};

// One square of the hand-built board with Black (3) falling and White (1) taking over, and
// what each outcome leaves there.
struct Sq {
  // A negative piece is the frozen form of the same piece, and team 0 with piece 0 is an empty
  // square.
  int x, y, team, piece;
  int gainedTeam, gainedPiece, lostTeam, lostPiece, frozenTeam, frozenPiece;
};
// Read a row as start, then Gained, Lost, Frozen. The Pawn at (6, 3) starts as 3, 1 and ends as 1,
// 1 when White gains it, as 0, 0 when Black is lost, and as 3, -1 when frozen.
const std::vector<Sq> kSquares = {
    // Black's own pieces: keep, moat, battlefield, foreign keep, the King.
    {8, 0, 3, 2, 1, 2, 0, 0, 3, -2},   // Castle Pawn on its apex
    {8, 1, 3, 7, 1, 7, 0, 0, 3, -7},   // King still standing
    {6, 3, 3, 1, 1, 1, 0, 0, 3, -1},   // own Pawn in own moat stays, frozen
    {8, 8, 3, 4, 1, 4, 0, 0, 3, -4},   // Rook on the battlefield
    {3, 7, 3, 5, 1, 5, 0, 0, 3, -5},   // Knight in Blue's moat
    {14, 8, 3, 1, 1, 1, 0, 0, 3, -1},  // Pawn in Red's keep
    // Other teams in Black's moat: Pawns and Castle Pawns leave under Lost and Frozen.
    {5, 3, 1, 1, 1, 1, 0, 0, 0, 0},    // enemy Pawn
    {7, 3, 4, 2, 4, 2, 0, 0, 0, 0},    // allied Castle Pawn
    {9, 3, 2, 1, 2, 1, 0, 0, 0, 0},    // enemy Pawn
    {10, 3, 1, 5, 1, 5, 1, 5, 1, 5},   // enemy Knight stays
    {11, 3, 2, -1, 2, -1, 2, -1, 2, -1},  // an already frozen Blue Pawn is no Pawn any more
    // Other teams in Black's keep stay.
    {8, 2, 1, 1, 1, 1, 1, 1, 1, 1},
    {7, 1, 2, 5, 2, 5, 2, 5, 2, 5},
    {9, 1, 4, 6, 4, 6, 4, 6, 4, 6},
    // A Pawn in another team's moat is none of Black's business.
    {3, 6, 4, 1, 4, 1, 4, 1, 4, 1},
    {8, 13, 2, 2, 2, 2, 2, 2, 2, 2},
};

enum class Rule { Gained, Lost, Frozen };

class OutcomeBoard : public Outcomes, public ::testing::WithParamInterface<Rule> {};

TEST_P(OutcomeBoard, HandsOverOrEmptiesTheFallenKingdom) {
  for (const Sq& s : kSquares) Put(s.x, s.y, s.team, s.piece);
  // Neighbouring squares get different marks, such as 16 % 3 = 1 at (8, 8) and 17 % 3 = 2 at (9,
  // 8), so clearing or shifting marks shows in the comparison.
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) Board(x, y).Mark = (x + y) % 3;  // never touched
  // Copied after pieces and marks are in place, because the expected board is built from exactly
  // what the rule was given.
  const BoardGrid before = Board;

  switch (GetParam()) {
    case Rule::Gained: SwapTeams(3, 1); break;
    case Rule::Lost: ClearBoardOfTeam(3); break;
    case Rule::Frozen: FreezePieces(3); break;
  }

  // Ownership is expected to change over all of Black's land, occupied or not: to White under
  // Gained, to nobody under the other two rules.
  BoardGrid expected = before;
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (before(x, y).Owner == 3) expected(x, y).Owner = GetParam() == Rule::Gained ? 1 : 0;
  // Only squares in the table get a new team and piece here. The rest keep their earlier contents,
  // so a stray piece anywhere fails the test.
  for (const Sq& s : kSquares) {
    BoardSquare& e = expected(s.x, s.y);
    switch (GetParam()) {
      case Rule::Gained: e.Team = s.gainedTeam, e.Piece = s.gainedPiece; break;
      case Rule::Lost: e.Team = s.lostTeam, e.Piece = s.lostPiece; break;
      case Rule::Frozen: e.Team = s.frozenTeam, e.Piece = s.frozenPiece; break;
    }
  }
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      const BoardSquare& got = Board(x, y);
      const BoardSquare& want = expected(x, y);
      // Whole squares are compared, and the message names the place because one run checks 17 x 17
      // = 289 of them.
      EXPECT_EQ(got, want) << "square (" << x << ", " << y << "): team " << got.Team << " piece " << got.Piece
                           << " owner " << got.Owner;
    }
  EXPECT_EQ(ErrorBlocks(GetParam() == Rule::Gained ? "SwapTeams" : "ClearBoardOfTeam"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, OutcomeBoard, ::testing::Values(Rule::Gained, Rule::Lost, Rule::Frozen),
                         [](const auto& info) {
                           return std::string(info.param == Rule::Gained ? "KingdomGained"
                                              : info.param == Rule::Lost ? "KingdomLost"
                                                                         : "KingdomFrozen");
                         });

// The first call turns 6 into -6. A rule that merely flipped the sign would thaw the Queen to 6 on
// the second call.
TEST_F(Outcomes, FreezingTwiceKeepsPiecesFrozen) {
  Put(8, 8, 3, 6);
  FreezePieces(3);
  FreezePieces(3);
  EXPECT_EQ(Board(8, 8).Piece, -6);
}

// Which holders' prisoners of the fallen team change to the taker's code.
struct PrisonerCase {
  const char* name;
  int gameType, oldTeam, newTeam;
  // Numbers of the holders, 1 to 4, whose prisoners change. An empty list means that the takeover
  // leaves every dungeon as it was.
  std::vector<int> changingHolders;
};

class SwapPrisoners : public Outcomes, public ::testing::WithParamInterface<PrisonerCase> {};

TEST_P(SwapPrisoners, ChangeSidesOnlyWhereHeldByTheTakersEnemy) {
  const PrisonerCase& c = GetParam();
  GameType = c.gameType;
  // A team that is surely not the fallen one: 4, or 1 when 4 itself falls. It may equal the taker,
  // which does no harm since its Rook must stay unchanged either way.
  const int other = c.oldTeam == 4 ? 1 : 4;
  for (int h = 1; h <= 4; ++h) {
    // The order of adding matters, as the checks below read prisoners by position. In
    // AlliedNeighborsToWhite holder 3 ends with Knight 1, King 3, Rook 4 and frozen Queen 1: the
    // King alone of Black's men keeps his team.
    AddPieceToDungeon(h, c.oldTeam, PieceKnight);
    AddPieceToDungeon(h, c.oldTeam, PieceKing);
    AddPieceToDungeon(h, other, PieceRook);
    AddPieceToDungeon(h, c.oldTeam, -PieceQueen);
  }
  SwapTeams(c.oldTeam, c.newTeam);
  for (int h = 1; h <= 4; ++h) {
    bool changes = std::find(c.changingHolders.begin(), c.changingHolders.end(), h) != c.changingHolders.end();
    const int t = changes ? c.newTeam : c.oldTeam;
    // Stops the test on a wrong count, since the lines below read positions 1 to 4.
    ASSERT_EQ(Dungeons(h).Count, 4);
    EXPECT_EQ(Dungeons(h).Pieces(1), (Prisoner{t, PieceKnight})) << "holder " << h;
    EXPECT_EQ(Dungeons(h).Pieces(2), (Prisoner{c.oldTeam, PieceKing})) << "holder " << h;
    EXPECT_EQ(Dungeons(h).Pieces(3), (Prisoner{other, PieceRook})) << "holder " << h;
    EXPECT_EQ(Dungeons(h).Pieces(4), (Prisoner{t, -PieceQueen})) << "holder " << h;
  }
}

// The holders follow the sides of each type of game. Type 1 sets 1 and 2 against 3 and 4, type 2
// sets 1 and 3 against 2 and 4, and in type 3 each team stands alone. An unknown type changes
// nobody.
INSTANTIATE_TEST_SUITE_P(
    Rules, SwapPrisoners,
    ::testing::Values(PrisonerCase{"AnarchyToWhite", 3, 3, 1, {2, 3, 4}},  // all but the taker itself
                      PrisonerCase{"AlliedNeighborsToWhite", 1, 3, 1, {3, 4}},
                      PrisonerCase{"AlliedNeighborsToRed", 1, 2, 4, {1, 2}},
                      PrisonerCase{"CrossroadToWhite", 2, 2, 1, {2, 4}},
                      PrisonerCase{"CrossroadToRed", 2, 1, 4, {1, 3}},
                      PrisonerCase{"UnknownTypeOfGame", 7, 3, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad arguments are reported once and change nothing.
struct BadCall {
  const char* sub;
  // A plain function pointer suffices because the lambdas in the table capture nothing.
  void (*call)();
};

class BadTeams : public Outcomes, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadTeams, AreReportedOnceAndChangeNothing) {
  for (const Sq& s : kSquares) Put(s.x, s.y, s.team, s.piece);
  // Gives the bad calls something they could wrongly change: a Black prisoner for those naming
  // team 3, and below it one of team 0 for SwapTeams(0, 1).
  AddPieceToDungeon(2, 3, PieceKnight);
  AddPieceToDungeon(1, 0, PieceRook);
  const BoardGrid board = Board;
  const auto dungeons = Dungeons;
  GetParam().call();
  EXPECT_EQ(Board, board);
  EXPECT_EQ(Dungeons, dungeons);
  // Exactly one entry, so the arguments must be refused once and not again for each square or
  // holder.
  EXPECT_EQ(ErrorBlocks(GetParam().sub), 1);
}

// The index is added to the test name because several cases share a routine and gtest needs unique
// names.
INSTANTIATE_TEST_SUITE_P(
    Rules, BadTeams,
    ::testing::Values(BadCall{"SwapTeams", [] { SwapTeams(3, 0); }}, BadCall{"SwapTeams", [] { SwapTeams(0, 1); }},
                      BadCall{"SwapTeams", [] { SwapTeams(3, 3); }}, BadCall{"SwapTeams", [] { SwapTeams(5, 1); }},
                      BadCall{"SwapTeams", [] { SwapTeams(3, -1); }},
                      BadCall{"ClearBoardOfTeam", [] { ClearBoardOfTeam(0); }},
                      BadCall{"ClearBoardOfTeam", [] { ClearBoardOfTeam(5); }},
                      BadCall{"FreezePieces", [] { FreezePieces(0); }},
                      BadCall{"FreezePieces", [] { FreezePieces(9); }},
                      BadCall{"AddPieceToDungeon", [] { AddPieceToDungeon(0, 3, PieceRook); }},
                      BadCall{"AddPieceToDungeon", [] { AddPieceToDungeon(5, 3, PieceRook); }},
                      BadCall{"RemovePieceFromDungeon", [] { RemovePieceFromDungeon(0, 3, PieceKnight); }},
                      BadCall{"RemovePieceFromDungeon", [] { RemovePieceFromDungeon(5, 3, PieceKnight); }}),
    [](const auto& info) { return std::string(info.param.sub) + std::to_string(info.index); });

// Material: 2 x (Bishops, Rooks, Knights, Queens) + Pawns and Castle Pawns; below 5 is too little.
struct Material {
  std::vector<int> pieces;
  bool lacks;
};

class LackOfMaterial : public Outcomes, public ::testing::WithParamInterface<Material> {};

TEST_P(LackOfMaterial, CountsOnlyUnfrozenPiecesBesideTheKing) {
  int i = 0;
  // Fills rows of nine from (4, 4): piece 8 goes to (12, 4), piece 9 would go to (4, 5). The
  // increment runs after Put has used i.
  for (int p : GetParam().pieces) Put(4 + i % 9, 4 + i / 9, TeamBlue, p), ++i;
  // Three Queens would add 6 and lift any of these cases over the limit of 5 if teams were mixed
  // up.
  Put(12, 12, TeamRed, PieceQueen);  // another team's material never counts
  Put(11, 12, TeamRed, PieceQueen);
  Put(10, 12, TeamRed, PieceQueen);
  EXPECT_EQ(TestLackOfMaterial(TeamBlue), GetParam().lacks);
}

// Bishop, Knight and Castle Pawn {3, 5, 2} give 2 + 2 + 1 = 5, enough, while {3, 5} gives 4. In
// the long row with frozen pieces only 6 and 4 count, again 4.
INSTANTIATE_TEST_SUITE_P(Rules, LackOfMaterial,
                         ::testing::Values(Material{{7, 1, 1, 1, 1}, true}, Material{{7, 1, 1, 1, 1, 1}, false},
                                           Material{{7, 1, 1, 1, 2}, true}, Material{{7, 1, 1, 2, 2, 1}, false},
                                           Material{{6, 4}, true}, Material{{6, 4, 1}, false},
                                           Material{{3, 5, 2}, false}, Material{{3, 5}, true},
                                           Material{{7, 6, 4, -6, -4, -1, -7}, true}, Material{{}, true},
                                           Material{{6, 6, 6}, false}),
                         [](const auto& info) {
                           // Test names allow no minus sign, so a frozen piece is written with F,
                           // as in Lacks_7_6_4_F6_F4_F1_F7.
                           std::string n = info.param.lacks ? "Lacks" : "Enough";
                           for (int p : info.param.pieces) n += p < 0 ? "_F" + std::to_string(-p) : "_" + std::to_string(p);
                           return n;
                         });

TEST_F(Outcomes, FindKingScansRowsFromTheTopThenColumns) {
  Put(8, 1, TeamBlack, -PieceKing);  // frozen: not a King any more
  Put(9, 5, TeamBlack, PieceKing);
  Put(4, 6, TeamBlack, PieceKing);
  Put(0, 8, TeamBlue, PieceKing);    // the Blue apex has X = 0
  // Row 5 comes before row 6, so the King at (9, 5) wins over the one at (4, 6) despite his larger
  // X.
  EXPECT_EQ(FindKingX(TeamBlack), 9);
  EXPECT_EQ(FindKingY(TeamBlack), 5);
  EXPECT_EQ(FindKingX(TeamBlue), 0);
  EXPECT_EQ(FindKingY(TeamBlue), 8);
  // No King gives 0 for both. X = 0 alone does not mean a missing King, as Blue's at (0, 8) shows;
  // a caller has to look at the pair.
  EXPECT_EQ(FindKingX(TeamWhite), 0);
  EXPECT_EQ(FindKingY(TeamWhite), 0);
  Put(8, 0, TeamRed, -PieceKing);
  EXPECT_EQ(FindKingX(TeamRed), 0);
  EXPECT_EQ(FindKingY(TeamRed), 0);
}
}  // namespace
