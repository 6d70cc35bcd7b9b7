// Resignation of the team to move, asked for here or received over NetPlay.
#include <cstdlib>
#include <optional>

#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "rules/dungeons.h"
#include "rules/outcomes.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "turn/frmconcede.h"
#include "turn/sound.h"
#include "turn/turn.h"

namespace {
// The resigning team's King leaves the board without entering any dungeon.
void RemoveKing(ErrorHandler& h, int team) {
  // The scan covers the whole 17 by 17 board and does not stop at a match. The absolute value lets
  // a King with a negative code match as well.
  for (int Y = 0; Y <= 16; ++Y) {
    for (int X = 0; X <= 16; ++X) {
      if (h.Test([&] { return std::abs(Board(X, Y).Piece) == PieceKing && Board(X, Y).Team == team; })) {
        h.Step([&] { Board(X, Y).Team = 0; });
        h.Step([&] { Board(X, Y).Piece = 0; });
      }
    }
  }
}

bool AskToResign() {
  return MsgBox("Are you sure you wish to resign from the game?", vbYesNo, "Request to Resign") == vbYes;
}
}  // namespace

void DoResign(std::int32_t ConcedeTo) {
  ErrorHandler h("frmMain", "DoResign");
  bool Resigned = false;
  ConcedeChosen = VFalse;
  ResignWithdrawn = VFalse;
  const int CT = CurrentTeam;
  // Once the resignation is decided the game changes before "GRES" goes out: half made from
  // then on. The question itself changes nothing, however long it stays open.
  std::optional<HalfMadeStep> halfMade;
  if (ConcedeTo >= 0) halfMade.emplace();

  auto announce = [&] {
    if (ConcedeTo >= 0) return;
    std::string msg = "GRES}" + std::to_string(ConcedeTeam);
    if (NetMode == 2) h.Step([&] { Shell().SendToAll(msg, 0); });
    else if (NetMode == 4) h.Step([&] { Shell().SendToClient(0, msg); });
  };

  switch (KingCaptureRule) {
    case 1:
      if (ConcedeTo == -1) {
        h.Step([] { ShowConcede(); });
        // The dialog has closed; a close without either answer withdraws the resignation,
        // so the wait always ends.
        do {
          Shell().DoEvents();
          if (!ConcedeChosen && !ResignWithdrawn) ResignWithdrawn = VTrue;
        } while (!ConcedeChosen && !ResignWithdrawn);
      } else {
        // A peer's team number is checked before it can receive a kingdom.
        if (h.Step([&] { if (ConcedeTo < TeamWhite || ConcedeTo > TeamRed) Raise(ErrSubscript); })) {
          ConcedeChosen = VTrue;
          ConcedeTeam = ConcedeTo;
        }
      }
      if (!ConcedeChosen) break;
      if (!halfMade) halfMade.emplace();
      h.Step([&] { TeamOut(CT) = VTrue; });
      RemoveKing(h, CT);
      if (ConcedeTeam >= TeamWhite && ConcedeTeam <= TeamRed) h.Step([&] { SwapTeams(CT, ConcedeTeam); });
      Resigned = true;
      announce();
      break;
    case 2:
      Resigned = ConcedeTo == -1 ? h.Test(AskToResign) : true;
      if (Resigned) {
        if (!halfMade) halfMade.emplace();
        h.Step([&] { TeamOut(CT) = VTrue; });
        h.Step([&] { ClearBoardOfTeam(CT); });
        announce();
      }
      break;
    case 3:
      Resigned = ConcedeTo == -1 ? h.Test(AskToResign) : true;
      if (Resigned) {
        if (!halfMade) halfMade.emplace();
        h.Step([&] { TeamOut(CT) = VTrue; });
        h.Step([&] { FreezePieces(CT); });
        RemoveKing(h, CT);
        announce();
      }
      break;
    default:
      break;
  }

  if (!Resigned) {
    RedrawBoard = true;
    return;
  }
  GameSaved = false;
  h.Step([] { AddHistoricMove(0, 0, 0, 0, 0, false); });
  h.Step([] { PlaySound("sfx_captureking"); });
  h.Step([] { TestForVictory(); });
  if (GameState == StateVictory) h.Step([] { Shell().SetResignEnabled(false); });
  else AdvanceTurn(h, false);
  RedrawBoard = true;
}
