#pragma once
// Questions about the team to move's next step on the current board, answered with the
// rules' own move generator and move application, without side effects: everything those
// touch (the board and its marks, the move lists, dungeons, history, seats, flags) is saved
// before and put back after.
#include <vector>

#include "turn/pawnoptions.h"

// The piece on (x, y) belongs to `team` and has at least one legal target.
bool IsMoveablePieceOf(int team, int x, int y);
// (tx, ty) is one of the legal targets of `team`'s piece on (fx, fy).
bool IsLegalMoveOf(int team, int fx, int fy, int tx, int ty);
// The pawn options a person is offered after the move from (fx, fy) to (tx, ty), exactly the
// list the pawn-options dialog would show; `due` tells whether that dialog would open at all.
std::vector<PawnOptionRec> PawnOptionsAfterMove(int fx, int fy, int tx, int ty, bool& due);
// The teams the concede dialog offers a resigning `team` under the current game type, in
// button order: its enemies still in play.
std::vector<int> ConcedeChoices(int team);

// Carries out the board part of the move from (MoveFromX, MoveFromY) to (MoveToX, MoveToY)
// as the move appliers do, without sound, dialogs, pawn option or turn advance; for the
// questions above only, which put everything back.
void ProbeMove();
