#pragma once
// Hand-built boards for tests and benchmarks: the empty diamond with its regions and owners,
// and pieces placed on it.
#include "rules/state.h"

namespace ovtest {

// Empties every square of `grid`, then gives the 145 squares of the diamond their Region and
// Owner as a new game has them; the squares outside stay off the board.
void LayOutRegions(BoardGrid& grid = Board);

// Team and Piece of one square (a negative Piece is frozen).
void Put(BoardGrid& grid, int x, int y, int team, int piece);
inline void Put(int x, int y, int team, int piece) { Put(Board, x, y, team, piece); }

}  // namespace ovtest
