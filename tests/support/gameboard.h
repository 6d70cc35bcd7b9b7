#pragma once
// Boards for tests and benchmarks: the empty diamond with its regions and owners, pieces
// placed on it, the starting position from a resource pack, and a side's full move list.
#include <cstddef>
#include <string>
#include <vector>

#include "rules/state.h"

namespace ovtest {

// Empties every square of `grid`, then gives the 145 squares of the diamond their Region and
// Owner as a new game has them; the squares outside stay off the board.
void LayOutRegions(BoardGrid& grid = Board);

// Team and Piece of one square (a negative Piece is frozen).
void Put(BoardGrid& grid, int x, int y, int team, int piece);
inline void Put(int x, int y, int team, int piece) { Put(Board, x, y, team, piece); }

// The starting position from the resource pack at `packPath`, extracted under `workFolder`;
// the pack is closed again afterwards. Only the board changes.
void LoadStartPosition(const std::string& packPath, const std::string& workFolder);

// Every legal move of `team` in MoveList, in the order the computer lists them: its movable
// pieces into MoveablePieces, then the targets of each. Returns the number of movable pieces.
int ListAllMoves(int team);

// A saved-game text as its lines, without their CR LF, and the lines as a text again.
std::vector<std::string> GameLines(const std::string& text);
std::string JoinGameLines(const std::vector<std::string>& lines);
// The line of the first dungeon's count, then 289 squares before it.
inline constexpr std::size_t kFirstDungeonLine = 10 + 289;
// In a saved game's lines, the four dungeons become one of 289 prisoners `prisoner` ("0,0")
// held by White, and three empty ones.
void FullWhiteDungeonOf(std::vector<std::string>& lines, const std::string& prisoner);

}  // namespace ovtest
