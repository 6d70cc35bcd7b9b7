// A computer team's turn: state 8 chooses the move on the computing machine, state 9 may
// preview it with two blinks and then applies it on every machine.
#include <string>

#include "ai/ai.h"
#include "app/appstate.h"
#include "app/drawing.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/clock.h"
#include "platform/errorlog.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "turn/turn.h"

namespace {

// The machine that chooses: a game without NetPlay, or the NetPlay host (node 0).
bool ComputingMachine() { return NetMode == 0 || MyNode == 0; }

// The position in which the computer found no move. Until the game changes (a resignation,
// a new or loaded game, a seat handed over) the choice is not made again on every pass.
struct Stall {
  bool set = false;
  BoardGrid board;
  std::int32_t team = 0, round = 0, gameType = 0;
  CheckedArray<std::int32_t, 0, 3> players;
  CheckedArray<VBool, 1, 4> out;

  static BoardGrid Unmarked() {
    BoardGrid g = Board;
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) g(x, y).Mark = 0;
    return g;
  }
  void Take() {
    set = true;
    board = Unmarked();
    team = CurrentTeam, round = RoundNumber, gameType = GameType;
    players = PlayerType;
    out = TeamOut;
  }
  bool Holds() const {
    return set && team == CurrentTeam && round == RoundNumber && gameType == GameType && players == PlayerType &&
           out == TeamOut && board == Unmarked();
  }
};
Stall g_stall;

void Echo(const std::string& msg) {
  if (NetMode == 2) Shell().SendToAll(msg, 0);
  else if (NetMode == 4) Shell().SendToClient(0, msg);
}

// Yields to window and socket events until more than `seconds` have passed.
void WaitShowing(ErrorHandler& h, double seconds) {
  double start = 0;
  h.Step([&] { start = GetEngineTime(); });
  while (h.Test([&] { return GetEngineTime() - start <= seconds; })) {
    if (!h.Step([] { Shell().DoEvents(); })) break;
    plat::SleepMs(5);
  }
}

}  // namespace

void StepComputerThink() {
  ErrorHandler h("modOSV", "Main");
  MouseClicked = false;
  h.Step([] { RefreshBoard(); });
  h.Step([] { PresentBoard(); });
  if (!ComputingMachine()) return;  // the host's "GUPM" and "GUGS" move this machine on
  if (g_stall.Holds()) return;

  h.Step([] { Shell().SetMenusEnabled(false); });
  std::int32_t chosen = 0;
  h.Step([&] { chosen = GetAImove(); });
  if (chosen <= 0) {
    // No move for this seat: nothing is invented. The menus unlock so that a person can
    // resign for the team or start another game.
    g_stall.Take();
    h.Step([] { Shell().SetMenusEnabled(true); });
    return;
  }
  g_stall.set = false;

  h.Step([&] {
    const MoveRecord& m = MoveList(chosen);
    MoveFromX = m.FromX;
    MoveFromY = m.FromY;
    MoveToX = m.ToX;
    MoveToY = m.ToY;
  });
  h.Step([] { ShowPiece(MoveFromX, MoveFromY, MoveToX, MoveToY); });
  GameState = StateComputerShow;
  h.Step([] {
    Echo("GUPM}" + std::to_string(MoveFromX) + FieldSep + std::to_string(MoveFromY) + FieldSep +
         std::to_string(MoveToX) + FieldSep + std::to_string(MoveToY));
  });
  h.Step([] { Echo("GUGS}" + std::to_string(GameState)); });
}

void StepComputerShow() {
  ErrorHandler h("modOSV", "Main");
  g_stall.set = false;  // a move is under way: the game has moved on
  if (h.Test([] { return Shell().PreviewComputerMovesChecked(); })) {
    RedrawBoard = true;
    for (int blink = 0; blink < 2; ++blink) {
      h.Step([] { RefreshBoard(); });
      h.Step([] { DrawMove(MoveFromX, MoveFromY, MoveToX, MoveToY, ViewportPic(MainViewport)); });
      h.Step([] { PresentBoard(); });
      WaitShowing(h, 0.4);
      RedrawBoard = true;
      h.Step([] { RefreshBoard(); });
      h.Step([] { PresentBoard(); });
      WaitShowing(h, 0.4);
      RedrawBoard = true;
    }
  }
  h.Step([] { CarryOutAImove(); });
  if (ComputingMachine()) {
    h.Step([] { Shell().SetMenusEnabled(true); });
    // A deciding move leaves Resign locked.
    if (GameState == StateVictory) h.Step([] { Shell().SetResignEnabled(false); });
  }
  MouseClicked = false;
  RedrawBoard = true;
}
