// The victory test and the turn advance, shared by the move appliers and the resignation.
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/turnstart.h"
#include "turn/turn.h"

std::int32_t Winner = 0;
std::int32_t CoWinner = 0;
std::string NetMoveMsg;
std::int32_t NetMoveKind = 0;
std::int32_t NetMoveArg1 = 0;
std::int32_t NetMoveArg2 = 0;
// Meaningful only while ConcedeChosen is set; DoResign clears the two flags but not this number.
std::int32_t ConcedeTeam = 0;
VBool ConcedeChosen = VFalse;
VBool ResignWithdrawn = VFalse;

void ResetTurnState() {
  Winner = CoWinner = 0;
  NetMoveMsg.clear();
  NetMoveKind = NetMoveArg1 = NetMoveArg2 = 0;
  ConcedeTeam = 0;
  ConcedeChosen = ResignWithdrawn = VFalse;
}

namespace {
void Win(int winner, int coWinner) {
  Winner = winner;
  CoWinner = coWinner;
  GameState = StateVictory;
}
}  // namespace

// Reads only TeamOut, so teams must be marked out before the call. With no winner, GameState and
// the winners stay as they were.
void TestForVictory() {
  switch (GameType) {
    case 1:
      if (TeamOut(1) && TeamOut(2)) Win(3, 4);
      else if (TeamOut(3) && TeamOut(4)) Win(1, 2);
      break;
    case 2:
      if (TeamOut(1) && TeamOut(3)) Win(2, 4);
      else if (TeamOut(2) && TeamOut(4)) Win(1, 3);
      break;
    case 3: {
      int out = 0;
      for (int t = 1; t <= 4; ++t) out += TeamOut(t) ? 1 : 0;
      // Exactly three: with all four out nobody wins, and AdvanceTurn ends the game instead.
      if (out == 3) {
        for (int t = 1; t <= 4; ++t)
          if (!TeamOut(t)) Winner = t;
        CoWinner = 0;
        GameState = StateVictory;
      }
      break;
    }
    default:
      break;
  }
}

void AdvanceTurn(ErrorHandler& h, bool clearMouse) {
  // Each team is tried once; with every team out (an unknown GameType never declares a
  // winner) the game is simply over.
  bool found = false;
  // The team that just moved is tried last, so it keeps the turn if no other is left.
  for (int tries = 0; tries < 4 && !found; ++tries) {
    ++CurrentTeam;
    if (CurrentTeam > 4) {
      // The round grows on passing team 4, whether or not team 1 still plays. From team 3 with 4
      // and 1 out, the tries go 4, 1, 2: team 2 is on turn, one round later. At MaxRoundNumber the
      // count stays put.
      if (RoundNumber < MaxRoundNumber) ++RoundNumber;
      CurrentTeam = 1;
    }
    found = h.Test([] { return !TeamOut(CurrentTeam); });
  }
  if (!found) {
    GameState = StateGameOver;
    h.Step([] { Shell().SetResignEnabled(false); });
    return;
  }
  h.Step([] { Shell().UpdateCurrentPlayer(); });
  h.Step([] { Shell().ShowPiece(0, 0, 0, 0); });
  if (clearMouse) MouseClicked = false;
  StartCurrentTeamTurn(h);
}
