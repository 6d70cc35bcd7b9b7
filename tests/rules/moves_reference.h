#pragma once
// The earlier move generator, as the reference the generator's results are compared with.
namespace reference {
int FindMoves(int X, int Y, bool MarkTargets, bool AddToMoveList);
int FindMoveablePieces(int Team, bool AddToIndicator, bool AddToMoveable);
}  // namespace reference
