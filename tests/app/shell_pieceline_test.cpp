/*
 * Checks the text ShowPiece puts in lblPiece for a selected square and an optional target square.
 * Each parameter row is written straight into Board, ShowPiece is called, and the label is
 * compared with the row's expected line. A separate test covers a column outside the grid.
 */
#include "tests/app/shell_fixture.h"

#include "platform/msgbox.h"
#include "platform/qtext.h"

namespace {
struct PieceCase {
  int x, y, team, piece;
  int toX, toY, toTeam, toPiece;
  const char* line;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
  *os << c.x << "_" << c.y << "_to_" << c.toX << "_" << c.toY;
}

class PieceLineTest : public ShellTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PieceLineTest, DescribesSelectionAndTarget) {
  // Bishops are named after their square: 8+14 is even and gives Dark, 9+14 is odd and gives
  // Light.
  const PieceCase& c = GetParam();
  Board(c.x, c.y).Team = c.team;
  Board(c.x, c.y).Piece = c.piece;
  // With both squares the same, a second write would overwrite the selected piece.
  if (c.toX != c.x || c.toY != c.y) {
    Board(c.toX, c.toY).Team = c.toTeam;
    Board(c.toX, c.toY).Piece = c.toPiece;
  }
  // The leftover text proves that an empty result really clears the label.
  MainForm().lblPiece->setText("old");
  ShowPiece(c.x, c.y, c.toX, c.toY);
  EXPECT_EQ(plat::FromQ(MainForm().lblPiece->text()), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PieceLineTest,
    ::testing::Values(PieceCase{0, 0, 0, 0, 0, 0, 0, 0, ""},
                      PieceCase{8, 14, 1, 3, 0, 0, 0, 0, "White's Dark Bishop"},
                      PieceCase{9, 14, 1, 3, 0, 0, 0, 0, "White's Light Bishop"},
                      PieceCase{7, 13, 1, 5, 8, 11, 4, 3, "White's Knight \xBB\xBB Red's Light Bishop"},
                      PieceCase{8, 15, 1, 7, 8, 16, 1, 2, "White's King \xBB\xBB White's Castle Pawn"},
                      PieceCase{2, 8, 2, 6, 3, 8, 0, 0, "Blue's Queen"},
                      PieceCase{8, 2, 3, 4, 8, 8, 2, 1, "Black's Rook \xBB\xBB Blue's Pawn"},
                      PieceCase{8, 8, 0, 1, 9, 8, 9, 8, "~~error~~ Pawn \xBB\xBB ~~error~~ ~~error~~"},
                      // An empty first square clears the line whatever the target holds.
                      PieceCase{8, 8, 0, 0, 9, 8, 4, 7, ""}));

TEST_F(ShellTest, PieceLineOffTheGridIsLoggedAndTheProgramGoesOn) {
  ovtest::Boxes::Answer(vbOK);
  // Valid columns end at 16, so 17 is one too far.
  ShowPiece(17, 0, 0, 0);
  EXPECT_NE(ErrorLog().find("Sub = ShowPiece\r\nErrNum = 9\r\n"), std::string::npos);
}
}  // namespace
