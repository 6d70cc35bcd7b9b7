/*
 * Paints the board view in layers. DrawBoardWithPieces composes board and pieces in PicBoardBuffer
 * and copies the result over the whole viewport, which wipes whatever was painted there, so
 * dungeons, indicator squares, markers and arrows have to follow it. The first two layers depend
 * on RedrawBoard and leave it set; clearing it is up to the caller. Painters set ViewportChanged
 * once they have touched the view.
 */
#include "app/drawing.h"

#include <array>
#include <cstdlib>

#include "app/appstate.h"
#include "app/frmmain.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/errorlog.h"
#include "rules/shared.h"
#include "rules/state.h"

double LastDraw = 0;

namespace {
constexpr int kCell = 35;     // board square in back-buffer pixels
constexpr int kInset = 3;     // left and top margin of square (0, 0)
constexpr int kSprite = 30;   // piece sprite
constexpr int kHalf = 17;     // an arrow lies this far back from the square it reaches

// Tile columns of the "history" sheet.
enum : int {
  TileFrom = 0, TileTarget = 35, TileCapture = 70, TileFrozen = 105,
  TileLeft = 140, TileRight = 175, TileUp = 210, TileDown = 245,
  TileRightUp = 280, TileLeftDown = 315, TileLeftUp = 350, TileRightDown = 385,
};
// Row 0 of the sheet serves as the mask and rows 1 to 4 are picked by team number, so neutral
// tiles come after them.
constexpr int kNeutralRow = 5;

int Sign(int v) { return (v > 0) - (v < 0); }
// Square 16 starts at 16 * 35 + 3 = 563 and ends before 598, inside the 600 pixel view.
int CellX(int x) { return x * kCell + kInset; }
int CellY(int y) { return y * kCell + kInset; }

void DrawTile(int column, int row, int pic, int x, int y) {
  // The mask is the tile in the same column of row 0, so the tiles of a column share one shape and
  // differ only in colour.
  BlitMasked(PicHistory, column, row * kCell, kCell, kCell, PicHistory, column, 0, pic, x, y);
}

void DrawSprite(int team, int piece, int pic, int x, int y) {
  // Team and piece both count from 1: team 2, piece 3 is cut from (60, 30). The one mask at (0, 0)
  // serves all pieces. A negative (frozen) piece number would point left of the sheet, so callers
  // pass the absolute value.
  BlitMasked(PicGamePieces, (piece - 1) * kSprite, (team - 1) * kSprite, kSprite, kSprite, PicPieceMask, 0, 0,
             pic, x, y);
}

std::string SeatLabel(int team) {
  // PlayerType counts seats from 0 while teams count from 1. An unknown player type gives an empty
  // label.
  switch (PlayerType(team - 1)) {
    case PlayerHuman:
      return NetMode != 0 ? NodeName(SeatNode(team - 1)) : std::string("Human");
    case PlayerAggressive: return "Comp (Agr)";
    case PlayerBalanced: return "Comp (Bal)";
    case PlayerDefensive: return "Comp (Def)";
    default: return "";
  }
}

}  // namespace

int SeatLabelX(int team) {
  // operator[] of std::array does not check its index, so a wrong team has to be refused first.
  if (team < 1 || team > 4) Raise(ErrSubscript);
  return std::array<int, 4>{325, 0, 325, 530}[static_cast<std::size_t>(team - 1)];
}
int SeatLabelY(int team) {
  if (team < 1 || team > 4) Raise(ErrSubscript);
  return std::array<int, 4>{580, 220, 5, 360}[static_cast<std::size_t>(team - 1)];
}

// A name from a peer can be longer than the board is wide: the label ends at the board's
// right edge, the rest of the name cut off.
std::string SeatLabelAsShown(int team) {
  std::string text = SeatLabel(team);
  // Team 4 starts at 530 and has 70 pixels, team 2 has the full 600. Characters go one at a time
  // from the end, and an empty text stops the loop even if there is no room at all.
  const int room = 600 - SeatLabelX(team);
  while (!text.empty() && DrawnTextWidth(LabelFont, text) > room) text.pop_back();
  return text;
}

namespace {
// The shared method of DrawMove and DrawHistoricMove: from-marker, end marker, arrow path.
void DrawMoveTiles(ErrorHandler& h, int fromX, int fromY, int toX, int toY, int pic, int row, bool capture) {
  h.Step([&] { DrawTile(TileFrom, row, pic, CellX(fromX), CellY(fromY)); });
  h.Step([&] { DrawTile(capture ? TileCapture : TileTarget, row, pic, CellX(toX), CellY(toY)); });
  h.Step([&] {
    // Squares come from the game or a peer: a path is only walked between squares of the grid.
    if (!BoardGrid::InRange(fromX, fromY) || !BoardGrid::InRange(toX, toY)) Raise(ErrSubscript);
    // The longer axis is walked straight until both distances are equal, then the rest goes
    // diagonally. From (2, 3) to (5, 4) the path is right to (3, 3), right to (4, 3), then
    // down-right to (5, 4). Each pass shortens the larger distance by one, so the loop ends
    // exactly on the target.
    int x = fromX, y = fromY;
    while (x != toX || y != toY) {
      int dx = std::abs(toX - x), dy = std::abs(toY - y);
      int sx = Sign(toX - x), sy = Sign(toY - y);
      if (dx == dy) {
        x += sx;
        y += sy;
        int tile = sx > 0 ? (sy > 0 ? TileRightDown : TileRightUp) : (sy > 0 ? TileLeftDown : TileLeftUp);
        DrawTile(tile, row, pic, CellX(x) - sx * kHalf, CellY(y) - sy * kHalf);
      } else if (dx > dy) {
        x += sx;
        // Entering column 3 from the left, the arrow is drawn at 108 - 17 = 91, halfway between
        // the two squares.
        DrawTile(sx > 0 ? TileRight : TileLeft, row, pic, CellX(x) - sx * kHalf, CellY(y));
      } else {
        y += sy;
        DrawTile(sy > 0 ? TileDown : TileUp, row, pic, CellX(x), CellY(y) - sy * kHalf);
      }
    }
  });
  ViewportChanged = true;
}
}  // namespace

void DrawBoardWithPieces() {
  if (!RedrawBoard) return;
  ErrorHandler h("modOSV", "DrawBoardWithPieces");
  // Starting from a fresh copy of the empty board removes the pieces of the last pass and keeps
  // PicGameBoard itself unpainted.
  h.Step([] { BlitPic(PicGameBoard, 0, 0, GetPicWidth(PicGameBoard), GetPicHeight(PicGameBoard), PicBoardBuffer, 0, 0,
                      SRCCOPY); });
  for (int y = 0; y <= 16; ++y) {
    for (int x = 0; x <= 16; ++x) {
      const BoardSquare& sq = Board(x, y);
      if (sq.Team == 0 || sq.Piece == 0) continue;
      // The offset of 5 is the 3 pixel margin plus 2, which centres a 30 pixel sprite in a 35
      // pixel cell.
      h.Step([&] { DrawSprite(sq.Team, std::abs(sq.Piece), PicBoardBuffer, x * kCell + 5, y * kCell + 5); });
      // The sign carries the frozen state: a negative piece gets its normal sprite first and the
      // frozen tile of its team on top.
      if (sq.Piece < 0) {
        h.Step([&] {
          BlitMasked(PicHistory, TileFrozen, sq.Team * kCell, kCell, kCell, PicHistory, TileFrozen, 0, PicBoardBuffer,
                     CellX(x), CellY(y));
        });
      }
    }
  }
  h.Step([] {
    BlitPic(PicBoardBuffer, 0, 0, GetPicWidth(PicBoardBuffer), GetPicHeight(PicBoardBuffer), ViewportPic(MainViewport),
            0, 0, SRCCOPY);
  });
  // Labels go straight onto the viewport, after the copy that would otherwise cover them.
  for (int team = 1; team <= 4; ++team) {
    h.Step([&] {
      DrawText(ViewportPic(MainViewport), LabelFont, RGB(255, 255, 255), SeatLabelX(team), SeatLabelY(team),
               SeatLabelAsShown(team));
    });
  }
  ViewportChanged = true;
}

void DrawDungeons() {
  if (!RedrawBoard) return;
  ErrorHandler h("modOSV", "DrawDungeons");
  for (int t = 1; t <= 4; ++t) {
    int count = 0;
    h.Step([&] { count = Dungeons(t).Count; });
    for (int i = 1; i <= count; ++i) {
      h.Step([&] {
        // Each block of ten repeats the triangle, shifted 7 pixels in the direction of growth.
        // White's prisoner 11 has s = 1 and g = 1 and lies at (490, 541), just off prisoner 1 at
        // (497, 548).
        int s = i % 10, g = (i - 1) / 10;
        int x = DungeonOriginX(t) + DungeonStepX(t) * DungeonSlotColumn(s) + g * 7 * Sign(DungeonStepX(t));
        int y = DungeonOriginY(t) + DungeonStepY(t) * DungeonSlotRow(s) + g * 7 * Sign(DungeonStepY(t));
        const Prisoner& p = Dungeons(t).Pieces(i);
        // The sprite shows the prisoner's own team, not the team t that holds it. The piece number
        // is used as stored, so it must be positive here.
        DrawSprite(p.Team, p.Piece, ViewportPic(MainViewport), x, y);
      });
    }
  }
  ViewportChanged = true;
}

void DrawSquares() {
  ErrorHandler h("modOSV", "DrawSquares");
  bool go = h.Test([] {
    return MainForm().mnuOptionIndicator->isChecked() && IndicatorSquareCount >= 1 &&
           GetEngineTime() - LastDraw > 0.05;
  });
  if (!go) return;
  // The buffer is filled with the strobe colour first and then ANDed with the base picture: white
  // areas of the base keep the colour, black areas stay black.
  h.Step([] { FillPic(PicSquareBuffer, GetStrobeColor(StrobeSquares)); });
  h.Step([] {
    BlitPic(PicSquareBase, 0, 0, GetPicWidth(PicSquareBase), GetPicHeight(PicSquareBase), PicSquareBuffer, 0, 0,
            SRCAND);
  });
  for (int i = 1; i <= IndicatorSquareCount; ++i) {
    h.Step([&] {
      const SquareRef& sq = IndicatorSquares(i);
      BlitMasked(PicSquareBuffer, 0, 0, GetPicWidth(PicSquareBuffer), GetPicHeight(PicSquareBuffer), PicSquareMask, 0, 0,
                 ViewportPic(MainViewport), CellX(sq.X), CellY(sq.Y));
    });
  }
  ViewportChanged = true;
  // Taken after painting, so the 0.05 s pause counts from the end of one repaint to the start of
  // the next.
  h.Step([] { LastDraw = GetEngineTime(); });
}

void DrawSelectionMarker(int X, int Y, int Pic) {
  // There is no error handler here, so an error in the drawing reaches the caller.
  DrawTile(TileFrom, kNeutralRow, Pic, CellX(X), CellY(Y));
  ViewportChanged = true;
}

void DrawMove(int FromX, int FromY, int ToX, int ToY, int Pic) {
  ErrorHandler h("modOSV", "DrawMove");
  // Capture is read from the board as it stands, so the move must not have been applied yet;
  // afterwards the target square would hold the moving piece itself.
  bool capture = h.Test([&] {
    const BoardSquare& to = Board(ToX, ToY);
    return to.Piece != 0 && to.Team != Board(FromX, FromY).Team;
  });
  DrawMoveTiles(h, FromX, FromY, ToX, ToY, Pic, kNeutralRow, capture);
}

void DrawHistoricMove(int FromX, int FromY, int ToX, int ToY, int Pic, int Team, bool Captured) {
  ErrorHandler h("modOSV", "DrawHistoricMove");
  // Team doubles as the tile row. Captured must come from the record, because the board has
  // changed since that move.
  DrawMoveTiles(h, FromX, FromY, ToX, ToY, Pic, Team, Captured);
}

void DrawHistoricMoves(int Pic) {
  if (MainForm().mnuHistory0->isChecked()) return;
  auto draw = [Pic](int entry) {
    const HistoricMove& m = MoveHistory(entry);
    // A start square of (0, 0) marks an unused history entry.
    if (m.FromX == 0 && m.FromY == 0) return;
    DrawHistoricMove(m.FromX, m.FromY, m.ToX, m.ToY, Pic, m.Team, m.Captured != VFalse);
  };
  if (MainForm().mnuHistory3->isChecked()) {
    // Entry 0 is the latest move. Older ones are painted first so that the latest lies on top
    // where paths cross.
    draw(2);
    draw(1);
  }
  draw(0);
}
