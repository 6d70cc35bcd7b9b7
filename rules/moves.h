#pragma once
// The legal-move generator and the lists it fills.

// Legal targets of the piece on Board(X, Y); marks them (Mark 2, IndicatorSquares) and/or
// appends them to MoveList as asked. Returns their number.
int FindMoves(int X, int Y, bool MarkTargets, bool AddToMoveList);
// Marks (Mark 1) every piece of Team with a legal move; returns their number.
int FindMoveablePieces(int Team, bool AddToIndicator, bool AddToMoveable);
void ClearIndicatorSquares();
void AddIndicatorSquare(int X, int Y);
