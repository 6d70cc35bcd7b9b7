#pragma once
// Dungeons and the move history.
#include "rules/state.h"

void AddPieceToDungeon(int Holder, int Team, int Piece);
void RemovePieceFromDungeon(int Holder, int Team, int Piece);
void AddHistoricMove(int FromX, int FromY, int ToX, int ToY, int Team, bool Captured);
