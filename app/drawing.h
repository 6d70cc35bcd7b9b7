#pragma once
#include <string>

// Board, piece and overlay drawing into the board view's back buffer (or another slot).
// `Pic` is the destination picture slot; the frame loop passes ViewportPic(MainViewport).

// Board picture, pieces, frozen markers and seat labels; only while RedrawBoard is set.
void DrawBoardWithPieces();
// The captured pieces of each dungeon; only while RedrawBoard is set.
void DrawDungeons();
// The colour-cycling indicator squares, at most once per 0.05 s.
void DrawSquares();
// The neutral from-marker on square (X, Y).
void DrawSelectionMarker(int X, int Y, int Pic);
// The move under way in neutral tiles: from-marker, target or capture marker, arrows.
void DrawMove(int FromX, int FromY, int ToX, int ToY, int Pic);
// One remembered move in the tiles of the moving team.
void DrawHistoricMove(int FromX, int FromY, int ToX, int ToY, int Pic, int Team, bool Captured);
// None, the last or the last three moves, as the History menu says.
void DrawHistoricMoves(int Pic);

// Where a seat's label starts (team 1 to 4), and its text as drawn: "Human", the name of the
// node that plays the seat in NetPlay, or "Comp (Agr)", "Comp (Bal)", "Comp (Def)", cut
// where it would pass the board's right edge.
int SeatLabelX(int team);
int SeatLabelY(int team);
std::string SeatLabelAsShown(int team);

// Engine time of the last indicator repaint (0 at start); tests reset it.
extern double LastDraw;
