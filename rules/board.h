#pragma once
// Board geometry, the starting position and the name lookups.
#include <string>

// Replaces the whole board with the starting position from the pack entry "newgamedata".
void LoadNewGameData();
void ClearSquareMarks();
// The region the board's layout gives square (X, Y) of the grid: RegionOff outside the diamond.
int RegionOf(int X, int Y);
std::string GetTeamName(int team);
std::string GetPieceName(int piece);
