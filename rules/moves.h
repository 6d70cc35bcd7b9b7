#pragma once
// The legal-move generator and the lists it fills.
#include "rules/state.h"

// Legal targets of the piece on Board(X, Y); marks them (Mark 2, IndicatorSquares) and/or
// appends them to MoveList as asked. Returns their number.
int FindMoves(int X, int Y, bool MarkTargets, bool AddToMoveList);
// Marks (Mark 1) every piece of Team with a legal move; returns their number.
int FindMoveablePieces(int Team, bool AddToIndicator, bool AddToMoveable);
void ClearIndicatorSquares();
void AddIndicatorSquare(int X, int Y);

// True when two different teams are allies under the current GameType (never a team with
// itself, never team 0, nobody under Anarchy or an unknown GameType).
bool AreAllied(int teamA, int teamB);
// Inside the 17 x 17 array and in the play area (Region not 0).
bool IsOnBoard(int X, int Y);
// The tip of a team's keep, target of the King's castle jump; raises 9 for a team not 1..4.
SquareRef KeepApex(int team);
