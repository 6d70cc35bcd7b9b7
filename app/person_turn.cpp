// No game, a person's turn (pick a piece, pick a target, confirm with a right click) and
// game over: one pass of the frame loop each.
#include <string>

#include "app/appstate.h"
#include "app/drawing.h"
#include "app/frmmain.h"
#include "app/gamecommands.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/errorlog.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "turn/turn.h"

namespace {
enum class Selection { Piece, Target, Drop };

// This machine acts for the team to move: every seat without NetPlay, else the seat's node.
bool MyTurn() { return NetMode == 0 || SeatNode(CurrentTeam - 1) == MyNode; }

void Echo(const std::string& msg) {
  if (NetMode == 2) {
    Shell().SendToAll(msg, 0);
  } else if (NetMode == 4) {
    Shell().SendToClient(0, msg);
  }
}

void SelectionStep(ErrorHandler& h, Selection kind) {
  const int newState = kind == Selection::Piece ? StatePickTarget
                       : kind == Selection::Target ? StateConfirmMove
                                                   : StatePickPiece;
  h.Step([&] {
    switch (kind) {
      case Selection::Piece: MoveFromX = ClickX; MoveFromY = ClickY; break;
      case Selection::Target: MoveToX = ClickX; MoveToY = ClickY; break;
      case Selection::Drop: MoveFromX = MoveFromY = MoveToX = MoveToY = 0; break;
    }
  });
  h.Step([&] {
    if (kind == Selection::Piece) Shell().ShowPiece(MoveFromX, MoveFromY, 0, 0);
    if (kind == Selection::Target) Shell().ShowPiece(MoveFromX, MoveFromY, MoveToX, MoveToY);
  });
  GameState = newState;
  RedrawBoard = true;
  h.Step([] { ClearSquareMarks(); });
  h.Step([] { ClearIndicatorSquares(); });
  // The movable pieces are indicated only once the selection is dropped; otherwise the targets.
  h.Step([&] { FindMoveablePieces(CurrentTeam, kind == Selection::Drop, false); });
  if (kind != Selection::Drop) h.Step([] { FindMoves(MoveFromX, MoveFromY, true, false); });
  h.Step([] { StateStartTime = GetEngineTime(); });
  const std::string squares = "GUPM}" + std::to_string(MoveFromX) + FieldSep + std::to_string(MoveFromY) + FieldSep +
                              std::to_string(MoveToX) + FieldSep + std::to_string(MoveToY);
  h.Step([&] { Echo(squares); });
  h.Step([&] { Echo("GUGS}" + std::to_string(newState)); });
}

// A pending click of this machine's person in states 1 to 3.
void HandleClick(ErrorHandler& h, int state) {
  if (!MouseClicked) return;
  // A click beside the grid counts as a click on a square without a mark.
  int mark = MarkNone;
  h.Step([&] { if (BoardGrid::InRange(ClickX, ClickY)) mark = Board(ClickX, ClickY).Mark; });
  if (ClickLeft) {
    MouseClicked = false;
    if (mark == MarkMoveable) {
      SelectionStep(h, Selection::Piece);
    } else if (state != StatePickPiece) {
      SelectionStep(h, mark == MarkTarget ? Selection::Target : Selection::Drop);
    }
  } else if (state == StateConfirmMove && ClickRight) {
    MouseClicked = false;
    if (ClickX == MoveToX && ClickY == MoveToY) h.Step([] { AcceptMove(); });
  }
}

void PersonPass(int state) {
  ErrorHandler h("modOSV", "Main");
  h.Step([] { RefreshBoard(); });
  h.Step([&] {
    const int back = ViewportPic(MainViewport);
    if (state == StatePickPiece || state == StatePickTarget) DrawSquares();
    if (state == StatePickTarget) DrawSelectionMarker(MoveFromX, MoveFromY, back);
    if (state == StateConfirmMove) DrawMove(MoveFromX, MoveFromY, MoveToX, MoveToY, back);
  });
  if (h.Test([] { return MainForm().mnuOptionsHints->isChecked() && StateElapsed > 10.0; })) {
    h.Step([&] {
      const int back = ViewportPic(MainViewport);
      const int hint = state == StatePickPiece ? PicHintPiece : state == StatePickTarget ? PicHintMove : PicHintConfirm;
      BlitPic(PicHintShade, 0, 0, 144, 144, back, 228, 228, SRCAND);
      BlitPic(hint, 0, 0, 144, 144, back, 228, 228, SRCPAINT);
      ViewportChanged = true;
    });
  }
  h.Step([] { PresentBoard(); });
  if (h.Test([] { return MyTurn(); })) {
    h.Step([] { Shell().SetResignEnabled(true); });
    HandleClick(h, state);
  } else {
    MouseClicked = false;
    h.Step([] { Shell().SetResignEnabled(false); });
  }
}
}  // namespace

void StepNoGame() {
  ErrorHandler h("modOSV", "Main");
  if (ShowNewGameDialog) {
    ShowNewGameDialog = false;
    // A client of a NetPlay host gets its games from the host.
    if (NetMode != 4) h.Step([] { mnuGameNew_Click(); });
    return;
  }
  h.Step([] { DrawBoardWithPieces(); });
  RedrawBoard = false;
  h.Step([] { PresentBoard(); });
  if (MouseClicked) {
    MouseClicked = false;
    ShowNewGameDialog = true;
  }
}

void StepPickPiece() { PersonPass(StatePickPiece); }
void StepPickTarget() { PersonPass(StatePickTarget); }
void StepConfirmMove() { PersonPass(StateConfirmMove); }

void StepGameOver() {
  ErrorHandler h("modOSV", "Main");
  h.Step([] { RefreshBoard(); });
  h.Step([] { PresentBoard(); });
  if (MouseClicked) MouseClicked = false;
}
