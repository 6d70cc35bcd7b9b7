// The computer's pawn option: captures by fixed priorities, else a freed prisoner, else none.
#include <gtest/gtest.h>

#include "tests/turn/turn_fixture.h"

namespace {
using namespace turntest;

// Rows are brace-initialised, so the field order is part of every case: the setup first, then the
// expected pawn square, emptied squares, both dungeons and the sounds.
struct AiCase {
  const char* name;
  std::function<void()> setup;  // Black's keep and dungeons; the White Pawn stands on (7, 2)
  BoardSquare pawnSquare;       // what stands on (7, 2) afterwards (Team, Piece)
  // Squares that must end with neither a team nor a piece; an empty list checks nothing, so such
  // rows rely on the dungeons and the trail.
  std::vector<SquareRef> emptied;
  // Compared whole and in order, so a prisoner taken from the wrong place fails even when the
  // count is right.
  std::vector<Prisoner> whiteDungeon, blackDungeon;
  std::vector<std::string> trail;
};
// GoogleTest finds this by argument lookup and prints the case name in a failure instead of raw
// bytes.
void PrintTo(const AiCase& c, std::ostream* os) { *os << c.name; }

const BoardSquare kPawnStays{TeamWhite, PiecePawn};
// A capture costs the Pawn as well, so its square is empty afterwards. Only Team and Piece are
// compared with this value; Region is checked separately.
const BoardSquare kPawnGone{0, 0};

class ComputerPawn : public TurnTest, public ::testing::WithParamInterface<AiCase> {
 protected:
  // The Pawn is placed on its destination at once and the move is only recorded, because these
  // tests call AIpawnOptions directly and no applier moves the piece.
  void SetUp() override {
    TurnTest::SetUp();
    CurrentTeam = TeamWhite;
    Put(7, 2, TeamWhite, PiecePawn);
    SetMove(7, 3, 7, 2);
  }
};

TEST_P(ComputerPawn, ChoosesByPriority) {
  const AiCase& k = GetParam();
  // Runs after SetUp, so a case adds to a board that already holds the White Pawn.
  k.setup();
  AIpawnOptions();
  EXPECT_EQ(At(7, 2).Team, k.pawnSquare.Team);
  EXPECT_EQ(At(7, 2).Piece, k.pawnSquare.Piece);
  // Emptying the square must clear its occupant but leave it a keep square.
  EXPECT_EQ(At(7, 2).Region, RegionKeep);
  for (SquareRef s : k.emptied) {
    EXPECT_EQ(At(s.X, s.Y).Piece, 0) << s.X << "," << s.Y;
    EXPECT_EQ(At(s.X, s.Y).Team, 0) << s.X << "," << s.Y;
  }
  EXPECT_EQ(Held(TeamWhite), k.whiteDungeon);
  EXPECT_EQ(Held(TeamBlack), k.blackDungeon);
  // The whole trail is compared, so a second sound fails the case, and kNothing demands silence.
  EXPECT_EQ(Seen(), k.trail);
  EXPECT_EQ(ErrorBlocks("modOSV", "AIpawnOptions"), 0);
}

const std::vector<std::string> kCapture = {"sound sfx_capturequeen"};
const std::vector<std::string> kFree = {"sound sfx_newgame"};
const std::vector<std::string> kNothing = {};

INSTANTIATE_TEST_SUITE_P(
    Keeps, ComputerPawn,
    ::testing::Values(
        AiCase{"QueenFirst",
               [] { Put(6, 2, TeamBlack, PieceKnight), Put(8, 1, TeamBlack, PieceBishop), Put(9, 2, TeamBlack, PieceQueen); },
               kPawnGone, {{9, 2}}, {{TeamBlack, PieceQueen}}, {}, kCapture},
        AiCase{"BishopsBySmallerRowThenColumn",
               [] {
                 // Row decides first: the Bishop on (8, 2) loses to the two on row 1, and of those
                 // column 7 beats column 9, so (7, 1) is taken.
                 Put(9, 1, TeamBlack, PieceBishop), Put(8, 2, TeamBlack, PieceBishop), Put(7, 1, TeamBlack, PieceBishop);
                 // This Rook stands on row 0, yet a Bishop is still taken: the kind of piece
                 // outranks its position.
                 Put(8, 0, TeamBlack, PieceRook);
               },
               kPawnGone, {{7, 1}}, {{TeamBlack, PieceBishop}}, {}, kCapture},
        AiCase{"RookBeforeKnightBeforeCastlePawn",
               [] { Put(8, 0, TeamBlack, PieceCastlePawn), Put(6, 2, TeamBlack, PieceKnight), Put(10, 2, TeamBlack, PieceRook); },
               kPawnGone, {{10, 2}}, {{TeamBlack, PieceRook}}, {}, kCapture},
        AiCase{"OwnersCastlePawnGoesToTheDungeon", [] { Put(8, 0, TeamBlack, PieceCastlePawn); }, kPawnGone, {{8, 0}},
               {{TeamBlack, PieceCastlePawn}}, {}, kCapture},
        AiCase{"OtherTeamsAndFrozenPiecesAreNeverTaken",
               [] {
                 // Each piece fails for its own reason: Red and Blue do not own the keep, a
                 // negative piece number marks a frozen Queen, and the owner's plain Pawn and King
                 // are not targets.
                 Put(9, 1, TeamRed, PieceQueen), Put(8, 1, TeamBlack, -PieceQueen), Put(8, 2, TeamBlue, PieceRook);
                 Put(8, 0, TeamBlack, PiecePawn), Put(9, 2, TeamBlack, PieceKing);
                 // The freed Rook on the Pawn's square proves that no capture was found, since a
                 // capture would have come first.
                 Imprison(TeamBlack, TeamWhite, PieceRook);
               },
               {TeamWhite, PieceRook}, {}, {}, {}, kFree},
        AiCase{"QueenFreedBeforeAnEarlierBishop",
               [] { Imprison(TeamBlack, TeamWhite, PieceBishop), Imprison(TeamBlack, TeamWhite, PieceQueen); },
               {TeamWhite, PieceQueen}, {}, {}, {{TeamWhite, PieceBishop}}, kFree},
        AiCase{"TheEarlierOfTwoEqualPrisoners",
               [] {
                 // The remaining order tells which Knight left: {Blue Rook, White Knight} means
                 // the first one went. Removing the last would leave {White Knight, Blue Rook}.
                 Imprison(TeamBlack, TeamWhite, PieceKnight), Imprison(TeamBlack, TeamBlue, PieceRook);
                 Imprison(TeamBlack, TeamWhite, PieceKnight);
               },
               {TeamWhite, PieceKnight}, {}, {}, {{TeamBlue, PieceRook}, {TeamWhite, PieceKnight}}, kFree},
        AiCase{"KingsAreNeitherFreedNorCounted",
               [] { Imprison(TeamBlack, TeamWhite, PieceKing), Imprison(TeamBlack, TeamWhite, PieceKing); },
               kPawnStays, {}, {}, {{TeamWhite, PieceKing}, {TeamWhite, PieceKing}}, kNothing},
        AiCase{"EmptyDungeon", [] {}, kPawnStays, {}, {}, {}, kNothing},
        AiCase{"OnlyOtherTeamsPrisoners", [] { Imprison(TeamBlack, TeamBlue, PieceQueen); }, kPawnStays, {}, {},
               {{TeamBlue, PieceQueen}}, kNothing},
        // The keep became the mover's on this very move (Kingdom Gained): its own pieces there
        // are not taken.
        AiCase{"NeverItsOwnTeam",
               [] {
                 // Only squares owned by Black change hands, which makes the White Queen below a
                 // piece of the keep's owner and leaves the mover's own team as the sole reason to
                 // spare her.
                 for (int y = 0; y <= 2; ++y)
                   for (int x = 6; x <= 10; ++x)
                     if (Board(x, y).Owner == TeamBlack) Board(x, y).Owner = TeamWhite;
                 Put(9, 1, TeamWhite, PieceQueen);
               },
               kPawnStays, {}, {}, {}, kNothing},
        AiCase{"OwnerlessKeep",
               [] {
                 // Without an owner there is neither an owner's piece to take nor a dungeon to
                 // open, and the test body also requires that no error is logged.
                 for (int y = 0; y <= 2; ++y)
                   for (int x = 6; x <= 10; ++x) Board(x, y).Owner = TeamNone;
                 Put(9, 1, TeamBlack, -PieceQueen);
               },
               kPawnStays, {}, {}, {}, kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the computer's move: one pawn option per move at most.
class ComputerMovePawn : public TurnTest {
 protected:
  // The Kings stand on row 8 in columns 5, 7, 9 and 11, one for each team. NetMode 2 is the mode
  // in which a person's move is broadcast, so an empty sent list means something here.
  void SetUp() override {
    TurnTest::SetUp();
    CurrentTeam = TeamWhite;
    // PlayerType counts from 0 while teams count from 1.
    PlayerType(TeamWhite - 1) = PlayerAggressive;
    for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
    GameState = StateComputerShow;
    NetMode = 2;
  }
};

TEST_F(ComputerMovePawn, AFreedCastlePawnTakesNoSecondOption) {
  Put(7, 3, TeamWhite, PiecePawn);
  // Two prisoners are needed: the freed Castle Pawn now stands on an enemy keep, and if it were
  // given an option of its own the second would vanish from the dungeon too.
  Imprison(TeamBlack, TeamWhite, PieceCastlePawn), Imprison(TeamBlack, TeamWhite, PieceCastlePawn);
  SetMove(7, 3, 7, 2);
  CarryOutAImove();
  EXPECT_EQ(At(7, 2).Team, TeamWhite);
  EXPECT_EQ(At(7, 2).Piece, PieceCastlePawn);
  EXPECT_EQ(Held(TeamBlack), (std::vector<Prisoner>{{TeamWhite, PieceCastlePawn}}));
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "sound sfx_newgame", "turn line", "piece line 0 0 0 0"}));
  EXPECT_TRUE(shell.sent.empty());  // a computer's move is applied by every machine itself
  EXPECT_FALSE(GameSaved);
}

TEST_F(ComputerMovePawn, ACastlePawnOnAnEnemyKeepGetsOneOption) {
  Put(7, 3, TeamWhite, PieceCastlePawn);
  // The Queen is freed although the Castle Pawn was imprisoned earlier, and the Castle Pawn left
  // behind shows that a single option was used.
  Imprison(TeamBlack, TeamWhite, PieceCastlePawn), Imprison(TeamBlack, TeamWhite, PieceQueen);
  SetMove(7, 3, 7, 2);
  CarryOutAImove();
  EXPECT_EQ(At(7, 2).Piece, PieceQueen);
  EXPECT_EQ(Held(TeamBlack), (std::vector<Prisoner>{{TeamWhite, PieceCastlePawn}}));
}

TEST_F(ComputerMovePawn, ACastlePawnOnAnAllysKeepGetsNone) {
  Put(1, 6, TeamWhite, PieceCastlePawn);  // Blue's keep, White's ally
  Imprison(TeamBlue, TeamWhite, PieceQueen);
  SetMove(1, 6, 1, 7);
  CarryOutAImove();
  EXPECT_EQ(At(1, 7).Piece, PieceCastlePawn);
  // The Queen stays imprisoned, since an ally's keep gives a Castle Pawn no option.
  EXPECT_EQ(Dungeons(TeamBlue).Count, 1);
}

// The computer's Pawn stays when there is nothing to choose, whereas the person's dialog removes
// such a Pawn.
TEST_F(ComputerMovePawn, APawnWithoutOptionStays) {
  Put(7, 3, TeamWhite, PiecePawn);
  SetMove(7, 3, 7, 2);
  CarryOutAImove();
  EXPECT_EQ(At(7, 2).Piece, PiecePawn);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "turn line", "piece line 0 0 0 0"}));
}

}  // namespace
