// Placeholder until the board drawing is built.
#include "app/drawing.h"

void DrawBoardWithPieces() {}
void DrawDungeons() {}
void DrawSquares() {}
void DrawSelectionMarker() {}
void DrawMove(int, int, int, int) {}
void DrawHistoricMove(int) {}
void DrawHistoricMoves() {}
