/*
 * Clears old marks before the seat is read at CurrentTeam - 1, as teams count from 1 and seats
 * from 0, and sets GameState before the moveable pieces are searched.
 */
#include "rules/turnstart.h"

#include "engine/games/games.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/shared.h"
#include "rules/state.h"

void StartCurrentTeamTurn(ErrorHandler& h) {
  h.Step([] { ClearSquareMarks(); });
  h.Step([] { ClearIndicatorSquares(); });
  if (h.Test([] { return PlayerType(CurrentTeam - 1) == PlayerHuman; })) {
    GameState = StatePickPiece;
    h.Step([] { FindMoveablePieces(CurrentTeam, true, false); });
    h.Step([] { StateStartTime = GetEngineTime(); });
  } else {
    GameState = StateComputerThink;
  }
}
