// Composite views of the pack's pictures, laid out as the board view lays them, for a
// person to look at. Copies use the same raster operations as the board view.
#include <QDir>


#include "art.h"
#include "geometry.h"

namespace packgen {
namespace {

// And followed by Or cuts a shape out of a sheet without needing an alpha channel.
enum class Op { Copy, And, Or };

// Clipping is against the target only: pixels landing outside dst are skipped, while the source
// rectangle must lie inside src.
void Blit(const QImage& src, int sx, int sy, int w, int h, QImage& dst, int dx, int dy, Op op) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int tx = dx + x, ty = dy + y;
      if (tx < 0 || ty < 0 || tx >= dst.width() || ty >= dst.height()) continue;
      QRgb s = src.pixel(sx + x, sy + y), d = dst.pixel(tx, ty);
      QRgb r = op == Op::Copy ? s : op == Op::And ? (s & d) : (s | d);
      // And and Or work on the whole 32-bit pixel, alpha included, so the top byte is set back to
      // opaque.
      dst.setPixel(tx, ty, r | 0xFF000000u);
    }
}
// White mask pixels keep the target and black ones clear it, then Or fills the cleared shape. The
// And must come first, and the picture must be black where the mask is white, or its bits mix with
// the background.
void Masked(const QImage& pic, int px, int py, int w, int h, const QImage& mask, int mx, int my, QImage& dst, int dx,
            int dy) {
  Blit(mask, mx, my, w, h, dst, dx, dy, Op::And);
  Blit(pic, px, py, w, h, dst, dx, dy, Op::Or);
}

// Zero in either field means an empty square. A negative piece is a frozen one, its absolute value
// being the kind.
struct Square {
  int team = 0, piece = 0;
};

// WritePreviews fills these by position, and since all are QImage a changed order would still
// compile but swap pictures.
struct Pics {
  QImage board, pieces, mask, sqBase, sqMask, history, victory, flags, words, hints[3];
};

// Team and kind count from 1: team 2, kind 5 is cut from column 4, row 1 of the sheet. One mask
// serves every piece.
void DrawPieceAt(const Pics& P, QImage& dst, int team, int kind, int x, int y) {
  Masked(P.pieces, (kind - 1) * kPieceCell, (team - 1) * kPieceCell, kPieceCell, kPieceCell, P.mask, 0, 0, dst, x, y);
}

// Column is a pixel offset but row counts squares. Row 0 holds the masks, so colours start at row
// 1: teams use their own number, and row 5 marks a choice or move still pending.
void Tile(const Pics& P, QImage& dst, int column, int row, int x, int y) {
  Masked(P.history, column, row * kSquare, kSquare, kSquare, P.history, column, 0, dst, x, y);
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Marks both ends, then walks square by square, along the longer axis until the distances match
// and diagonally after that. From (7, 14) to (8, 12) it goes up to (7, 13), then up and right to
// (8, 12).
void DrawMove(const Pics& P, QImage& dst, Square (&b)[17][17], int fx, int fy, int tx, int ty, int row,
              bool captured, bool neutral) {
  Tile(P, dst, 0, row, fx * 35 + 3, fy * 35 + 3);
  // A pending move still has its target's old occupant on the board, so the capture is read from
  // there and the captured argument is ignored. After a made move the mover stands there, so the
  // caller must say.
  bool cap = neutral ? (b[tx][ty].piece != 0 && b[tx][ty].team != b[fx][fy].team) : captured;
  Tile(P, dst, cap ? 70 : 35, row, tx * 35 + 3, ty * 35 + 3);
  int x = fx, y = fy;
  while (x != tx || y != ty) {
    int dx = std::abs(tx - x), dy = std::abs(ty - y), sx = Sign(tx - x), sy = Sign(ty - y);
    if (dx == dy) {
      x += sx, y += sy;
      int c = sx > 0 && sy > 0 ? 385 : sx > 0 ? 280 : sy > 0 ? 315 : 350;
      // Stepping back 17 pixels, about half a square, centres the connector on the border between
      // the two squares.
      Tile(P, dst, c, row, x * 35 + 3 - sx * 17, y * 35 + 3 - sy * 17);
    } else if (dx > dy) {
      x += sx;
      Tile(P, dst, sx > 0 ? 175 : 140, row, x * 35 + 3 - sx * 17, y * 35 + 3);
    } else {
      y += sy;
      Tile(P, dst, sy > 0 ? 245 : 210, row, x * 35 + 3, y * 35 + 3 - sy * 17);
    }
  }
}

void Label(QImage& dst, int x, int y, const QString& text) {
  QPainter p(&dst);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f = Font("sans-bold", 11);
  p.setFont(f);
  p.setPen(QColor(255, 255, 255));
  // drawText takes the baseline, so adding the ascent makes y the top of the text.
  p.drawText(x, y + QFontMetrics(f).ascent(), text);
}

QImage BoardView(const Pics& P, Square (&b)[17][17]) {
  QImage buf = P.board.copy();
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) {
      const Square& s = b[X][Y];
      if (!s.team || !s.piece) continue;
      DrawPieceAt(P, buf, s.team, std::abs(s.piece), X * 35 + 5, Y * 35 + 5);
      // The frozen overlay goes on after the piece so that it stays visible.
      if (s.piece < 0) Tile(P, buf, 105, s.team, X * 35 + 3, Y * 35 + 3);
    }
  Label(buf, 325, 580, "Human");
  Label(buf, 0, 220, "Comp (Agr)");
  Label(buf, 325, 5, "Comp (Bal)");
  Label(buf, 530, 360, "Comp (Def)");
  return buf;
}

void Dungeon(const Pics& P, QImage& dst, int holder, const std::vector<std::pair<int, int>>& prisoners) {
  for (std::size_t i1 = 1; i1 <= prisoners.size(); ++i1) {
    // Ten prisoners fill a layer, the tenth using slot 0. The eleventh gets slot 1 and layer 1,
    // shifted 7 pixels along the step direction so the one beneath still shows.
    int i = int(i1), s = i % 10, g = (i - 1) / 10;
    int x = kDungeonOriginX[holder] + kDungeonStepX[holder] * kDungeonSlotColumn[s] + g * 7 * Sign(kDungeonStepX[holder]);
    int y = kDungeonOriginY[holder] + kDungeonStepY[holder] * kDungeonSlotRow[s] + g * 7 * Sign(kDungeonStepY[holder]);
    DrawPieceAt(P, dst, prisoners[i1 - 1].first, prisoners[i1 - 1].second, x, y);
  }
}

void Indicators(const Pics& P, QImage& dst, QRgb strobe, const std::vector<std::pair<int, int>>& squares) {
  QImage buf = NewRgb(P.sqBase.width(), P.sqBase.height(), strobe);
  // The base picture filters the strobe colour bit by bit, so its black parts stay black whatever
  // the colour.
  Blit(P.sqBase, 0, 0, buf.width(), buf.height(), buf, 0, 0, Op::And);
  for (auto [x, y] : squares) Masked(buf, 0, 0, buf.width(), buf.height(), P.sqMask, 0, 0, dst, x * 35 + 3, y * 35 + 3);
}

void Hint(const Pics& P, QImage& dst, int which) {
  QImage shade = NewRgb(kHint, kHint, qRgb(127, 127, 127));
  // And with 127 drops the top bit of each channel, so 200 becomes 72 while 100 stays 100. This
  // limits the background's brightness before the hint is laid over it.
  Blit(shade, 0, 0, kHint, kHint, dst, 228, 228, Op::And);
  Blit(P.hints[which], 0, 0, kHint, kHint, dst, 228, 228, Op::Or);
}

}  // namespace

bool WritePreviews(const Members& m, const std::string& startPosition, const std::string& folder) {
  QDir().mkpath(QString::fromStdString(folder));
  Pics P{DecodePicture(m, "gameboard"), DecodePicture(m, "gamepieces"), DecodePicture(m, "piecemask"), DecodePicture(m, "squarebase"),
         DecodePicture(m, "squaremask"), DecodePicture(m, "history"), DecodePicture(m, "victory"), DecodePicture(m, "flags"),
         DecodePicture(m, "newvicword"), {DecodePicture(m, "hintpiece"), DecodePicture(m, "hintmove"), DecodePicture(m, "hintconfirm")}};
  Square b[17][17] = {};
  for (const Placed& pc : ParseStartPosition(startPosition)) b[pc.x][pc.y] = {pc.team, pc.kind};
  const std::string dir = folder + "/";
  // Later saves put the call before "&& ok", so one failed file doesn't stop the rest from being
  // written.
  bool ok = BoardView(P, b).save(QString::fromStdString(dir + "board_start.png"));

  // A game under way: a few moves made, a frozen army, full dungeons, the overlays.
  Square g[17][17];
  std::copy(&b[0][0], &b[0][0] + 17 * 17, &g[0][0]);
  auto move = [&](int fx, int fy, int tx, int ty) { g[tx][ty] = g[fx][fy]; g[fx][fy] = {}; };
  move(8, 13, 8, 11);
  move(3, 8, 5, 8);
  move(7, 1, 8, 3);  // knight onto its own moat line square emptied below
  // Sets the square outright, so the picture doesn't depend on what the start position had at (7,
  // 1).
  g[8][3] = {3, 5};
  move(13, 7, 12, 7);
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X)
      if (g[X][Y].team == 4) g[X][Y].piece = -std::abs(g[X][Y].piece);
  QImage view = BoardView(P, g);
  // Move history in the movers' colours.
  DrawMove(P, view, g, 3, 8, 5, 8, 2, false, false);
  DrawMove(P, view, g, 7, 1, 8, 3, 3, false, false);
  DrawMove(P, view, g, 8, 13, 8, 11, 1, false, false);
  // Eleven prisoners, enough to show the second, shifted layer; the ten held by team 4 below just
  // fill one.
  Dungeon(P, view, 1, {{3, 6}, {3, 4}, {2, 5}, {4, 3}, {3, 3}, {2, 4}, {4, 5}, {3, 5}, {2, 3}, {4, 7}, {2, 6}});
  Dungeon(P, view, 2, {{1, 3}, {3, 4}, {4, 6}});
  Dungeon(P, view, 3, {{1, 5}, {2, 3}, {1, 6}, {4, 4}, {2, 7}});
  Dungeon(P, view, 4, {{1, 4}, {1, 4}, {2, 5}, {3, 3}, {1, 3}, {2, 6}, {3, 6}, {1, 5}, {2, 4}, {3, 4}});
  QImage picking = view.copy();
  Indicators(P, picking, qRgb(127, 160, 0), {{7, 14}, {9, 15}, {5, 13}, {6, 13}, {7, 13}, {9, 13}, {10, 13}, {11, 13}});
  ok = picking.save(QString::fromStdString(dir + "board_pick.png")) && ok;
  // Knight (7, 14) selected: its targets glow; then the move to (8, 12) waits for the right click.
  QImage target = view.copy();
  Indicators(P, target, qRgb(255, 255, 0), {{8, 12}, {6, 12}});
  Tile(P, target, 0, 5, 7 * 35 + 3, 14 * 35 + 3);
  ok = target.save(QString::fromStdString(dir + "board_target.png")) && ok;
  QImage confirm = view.copy();
  // Neutral is true here, so a capture mark would come from the board g, where this move has not
  // been made.
  DrawMove(P, confirm, g, 7, 14, 8, 12, 5, false, true);
  DrawMove(P, confirm, g, 8, 11, 7, 10, 5, false, true);
  Hint(P, confirm, 2);
  ok = confirm.save(QString::fromStdString(dir + "board_confirm_hint.png")) && ok;
  QImage hints = view.copy();
  Hint(P, hints, 0);
  ok = hints.save(QString::fromStdString(dir + "board_hint_piece.png")) && ok;
  QImage hints2 = view.copy();
  Hint(P, hints2, 1);
  ok = hints2.save(QString::fromStdString(dir + "board_hint_move.png")) && ok;

  // Victory: two allied winners, and one alone.
  for (int two = 0; two < 2; ++two) {
    QImage v = P.victory.copy();
    if (two) {
      // Word and flag rows follow the team number, with the mask in row 0: teams 1 and 3 win
      // together here, team 4 alone below.
      Masked(P.words, 0, 95 * 1, kWordW, kWordH, P.words, 0, 0, v, 15, 300);
      Masked(P.words, 0, 95 * 3, kWordW, kWordH, P.words, 0, 0, v, 330, 300);
    } else {
      Masked(P.words, 0, 95 * 4, kWordW, kWordH, P.words, 0, 0, v, 165, 300);
    }
    // Each pass covers the previous flags before drawing the next frame, so the saved picture
    // shows the last pass: frame 3, and frame 1 for the second flag.
    for (int pass = 0; pass < 3; ++pass) {
      Blit(P.victory, 195, 25, 155, 130, v, 195, 20, Op::Copy);
      int f = (pass + 1) % 4, cf = (pass + 3) % 4;
      Masked(P.flags, 150 * f, 57 * (two ? 1 : 4), 150, 57, P.flags, 150 * f, 0, v, 195, 20);
      if (two) Masked(P.flags, 150 * cf, 57 * 3, 150, 57, P.flags, 150 * cf, 0, v, 195, 80);
    }
    ok = v.save(QString::fromStdString(dir + (two ? "victory_two.png" : "victory_one.png"))) && ok;
  }
  ok = DecodePicture(m, "titlescreen").save(QString::fromStdString(dir + "title.png")) && ok;
  // The sheets themselves, enlarged.
  for (const char* e : {"gamepieces", "history", "flags", "newvicword"}) {
    QImage s = DecodePicture(m, e);
    // Qt's default scaling doesn't smooth, so the enlarged pixels keep hard edges for inspection.
    ok = s.scaled(s.width() * 3, s.height() * 3).save(QString::fromStdString(dir + e + "_x3.png")) && ok;
  }
  return ok;
}

}  // namespace packgen
