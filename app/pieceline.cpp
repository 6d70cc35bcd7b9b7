/*
 * Turns one or two board squares into a line such as "White's Rook", or both pieces when the
 * second square is occupied too, and paints it at once into the main window's label.
 */
#include "app/frmmain.h"
#include "app/states.h"
#include "platform/errorlog.h"
#include "platform/qtext.h"
#include "rules/state.h"

namespace {
const char* OwnerWord(int team) {
  switch (team) {
    case 1: return "White's";
    case 2: return "Blue's";
    case 3: return "Black's";
    case 4: return "Red's";
    default: return "~~error~~";
  }
}

std::string KindWord(int piece, int x, int y) {
  switch (piece) {
    case 1: return " Pawn";
    case 2: return " Castle Pawn";
    // A bishop is named by its square's colour: x 3, y 1 sums to 4, which is even, so Dark; x 4, y
    // 1 sums to 5, so Light.
    case 3: return (x + y) % 2 == 0 ? " Dark Bishop" : " Light Bishop";
    case 4: return " Rook";
    case 5: return " Knight";
    case 6: return " Queen";
    case 7: return " King";
    default: return " ~~error~~";
  }
}

void SetPieceLine(const std::string& text) {
  QLabel* label = MainForm().lblPiece;
  label->setText(plat::ToQ(text));
  // Shown at once: the computer opponent reads the line back while it does not yield.
  label->repaint();
}
}  // namespace

void ShowPiece(int X, int Y, int ToX, int ToY) {
  ErrorHandler h("modOSV", "ShowPiece");
  if (h.Test([&] { return Board(X, Y).Piece == 0; })) {
    h.Step([] { SetPieceLine(""); });
    return;
  }
  std::string text;
  h.Step([&] {
    const BoardSquare& from = Board(X, Y);
    text = std::string(OwnerWord(from.Team)) + KindWord(from.Piece, X, Y);
  });
  h.Step([&] {
    const BoardSquare& to = Board(ToX, ToY);
    // An empty second square adds nothing, so a move without a capture shows just the moving
    // piece.
    if (to.Piece != 0) text += std::string(" \xBB\xBB ") + OwnerWord(to.Team) + KindWord(to.Piece, ToX, ToY);
  });
  h.Step([&] { SetPieceLine(text); });
}
