// Placeholder until the board drawing is built.
#include "app/drawing.h"

void DrawBoardWithPieces() {}
void DrawDungeons() {}
void DrawSquares() {}
void DrawSelectionMarker(int, int, int) {}
void DrawMove(int, int, int, int, int) {}
void DrawHistoricMove(int, int, int, int, int, int, bool) {}
void DrawHistoricMoves(int) {}
