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

// The machine that chooses: a game without NetPlay, or the NetPlay host (node 0). A machine
// joining a host no longer chooses, even before the host has given it its node.
bool ComputingMachine() { return NetMode == 0 || ((NetMode == 1 || NetMode == 2) && MyNode == 0); }

// What a computer's turn takes on the machine that chooses, from the lock in state 8 to the
// end of state 9: the Game, Options, Resign and Help menus; the piece line, which names the
// chosen move; state 9 with the chosen squares, which only this machine's choice put there;
// the board view while the preview draws the move over it. (The Pause button and the pause
// are the NetPlay window's: joining hides the button and resumes the game, leaving shows it
// again.) The turn ends normally at the end of state 9; it is given up when this machine
// stops choosing in the middle of it (it joined a host during one of the turn's yields, or
// between its passes), and then everything it took is given back and nothing more is sent.
struct TurnHere {
  bool menusLocked = false;  // the four menus are locked by this turn
  bool chosen = false;       // state 9 holds this machine's own choice, not a host's move
  std::int32_t team = 0;
};
TurnHere g_turn;

// The team whose turn this machine took is still to move, a computer plays it, and this
// machine still chooses for it.
bool StillChoosing() {
  return ComputingMachine() && CurrentTeam == g_turn.team && CurrentTeam >= TeamWhite && CurrentTeam <= TeamRed &&
         PlayerType(CurrentTeam - 1) != PlayerHuman;
}

void UnlockMenus(ErrorHandler& h) {
  if (!g_turn.menusLocked) return;
  g_turn.menusLocked = false;
  h.Step([] { Shell().SetMenusEnabled(true); });
}

// Gives back what the turn took without finishing it: the menus (Resign stays locked, as a
// machine where no person is to move has it), the piece line, the board without the preview.
// A state 9 of this machine's own choice goes back to 8, where a NetPlay client waits for its
// host's move.
void GiveUpTurn(ErrorHandler& h) {
  UnlockMenus(h);
  h.Step([] { Shell().SetResignEnabled(false); });
  if (g_turn.chosen && GameState == StateComputerShow) GameState = StateComputerThink;
  g_turn.chosen = false;
  h.Step([] { Shell().SetPieceLineCaption(""); });
  RedrawBoard = true;
}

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

// Only the machine that chooses sends its choice: the turn yields before it sends, and the
// machine may have joined a host meanwhile.
void Echo(const std::string& msg) {
  if (!ComputingMachine()) return;
  if (NetMode == 2) Shell().SendToAll(msg, 0);
  else if (NetMode == 4) Shell().SendToClient(0, msg);
}

// Yields to window and socket events until more than `seconds` have passed; false when this
// machine's own choice is no longer its to make after a yield.
bool WaitShowing(ErrorHandler& h, double seconds) {
  double start = 0;
  h.Step([&] { start = GetEngineTime(); });
  while (h.Test([&] { return GetEngineTime() - start <= seconds; })) {
    if (!h.Step([] { Shell().DoEvents(); })) break;
    if (g_turn.chosen && !ComputingMachine()) return false;
    plat::SleepMs(5);
  }
  return true;
}

}  // namespace

void ResetComputerTurn() {
  g_turn = TurnHere{};
  g_stall = Stall{};
}

void CheckComputerTurn() {
  if (!g_turn.menusLocked && !g_turn.chosen) return;
  // This machine joined a host between the turn's passes, or the turn ended some other way (a
  // game received, a resignation): what it took goes back.
  const bool inTurn = GameState == StateComputerThink || GameState == StateComputerShow;
  if (inTurn && ComputingMachine()) return;
  ErrorHandler h("modOSV", "Main");
  GiveUpTurn(h);
}

void StepComputerThink() {
  ErrorHandler h("modOSV", "Main");
  MouseClicked = false;
  h.Step([] { RefreshBoard(); });
  h.Step([] { PresentBoard(); });
  if (!ComputingMachine()) return;  // the host's "GUPM" and "GUGS" move this machine on
  if (g_stall.Holds()) return;

  g_turn.team = CurrentTeam;
  g_turn.chosen = false;
  g_turn.menusLocked = true;
  h.Step([] { Shell().SetMenusEnabled(false); });
  std::int32_t chosen = 0;
  h.Step([&] { chosen = GetAImove(); });
  if (chosen <= 0) {
    // No move for this seat: nothing is invented. The menus unlock so that a person can
    // resign for the team or start another game.
    g_stall.Take();
    UnlockMenus(h);
    return;
  }
  // The choice yields after every move it weighs: this machine may have joined a host, or
  // the seat may have changed hands. A choice that is no longer this machine's is dropped.
  if (!StillChoosing()) {
    GiveUpTurn(h);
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
  g_turn.chosen = true;
  h.Step([] {
    Echo("GUPM}" + std::to_string(MoveFromX) + FieldSep + std::to_string(MoveFromY) + FieldSep +
         std::to_string(MoveToX) + FieldSep + std::to_string(MoveToY));
  });
  h.Step([] { Echo("GUGS}" + std::to_string(GameState)); });
}

void StepComputerShow() {
  ErrorHandler h("modOSV", "Main");
  g_stall.set = false;  // a move is under way: the game has moved on
  if (g_turn.chosen && !ComputingMachine()) {
    GiveUpTurn(h);
    return;
  }
  if (h.Test([] { return Shell().PreviewComputerMovesChecked(); })) {
    RedrawBoard = true;
    for (int blink = 0; blink < 2; ++blink) {
      h.Step([] { RefreshBoard(); });
      h.Step([] { DrawMove(MoveFromX, MoveFromY, MoveToX, MoveToY, ViewportPic(MainViewport)); });
      h.Step([] { PresentBoard(); });
      bool mine = WaitShowing(h, 0.4);
      RedrawBoard = true;
      h.Step([] { RefreshBoard(); });
      h.Step([] { PresentBoard(); });
      mine = mine && WaitShowing(h, 0.4);
      RedrawBoard = true;
      // A move chosen here that went to nobody: the host this machine joined gives the game.
      // (A move that was sent is made, whatever the seat has become: every machine makes it.)
      if (!mine) {
        GiveUpTurn(h);
        return;
      }
    }
  }
  h.Step([] { CarryOutAImove(); });
  g_turn.chosen = false;
  // The machine that chose unlocks, and so does one that locked them and has joined a host
  // since.
  if (ComputingMachine() || g_turn.menusLocked) {
    g_turn.menusLocked = false;
    h.Step([] { Shell().SetMenusEnabled(true); });
    // A deciding move leaves Resign locked.
    if (GameState == StateVictory) h.Step([] { Shell().SetResignEnabled(false); });
  }
  MouseClicked = false;
  RedrawBoard = true;
}
