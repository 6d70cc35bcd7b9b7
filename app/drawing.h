#pragma once
// Board, piece and overlay drawing into the back buffer of the board view (app/drawing.cpp).

void DrawBoardWithPieces();
void DrawDungeons();
void DrawSquares();
void DrawSelectionMarker();
void DrawMove(int FromX, int FromY, int ToX, int ToY);
void DrawHistoricMove(int Entry);
void DrawHistoricMoves();
