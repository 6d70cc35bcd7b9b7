// Every picture of the pack, drawn with QPainter and the DejaVu fonts.
#include <QLinearGradient>
#include <QRadialGradient>

#include <QFontMetricsF>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "art.h"
#include "geometry.h"
#include "look.h"

namespace packgen {

// Looks up the colours and name of one team. The table is a function-local static, so it is built
// on the first call and the returned reference stays valid afterwards. Entry 0 has an empty name
// and leaves most colours invalid; row 5 of the history sheet takes its marker colours from it.
const TeamLook& Team(int t) {
  static const TeamLook looks[5] = {
      {"", QColor(255, 200, 30), QColor(), QColor(), QColor(), QColor(), QColor(), QColor(255, 204, 20),
       QColor(60, 36, 0), QColor(), QColor(), QColor(), QColor()},
      {"WHITE", QColor(236, 232, 220), QColor(255, 255, 250), QColor(176, 170, 152), QColor(34, 32, 36),
       QColor(), QColor(150, 140, 118), QColor(250, 250, 246), QColor(40, 40, 40), QColor(244, 242, 234),
       QColor(206, 203, 192), QColor(214, 216, 220), QColor(168, 172, 180)},
      {"BLUE", QColor(44, 100, 218), QColor(120, 170, 255), QColor(20, 52, 140), QColor(255, 255, 255),
       QColor(10, 26, 80), QColor(150, 190, 255), QColor(64, 140, 255), QColor(0, 20, 70), QColor(128, 168, 236),
       QColor(80, 120, 204), QColor(92, 134, 214), QColor(52, 88, 170)},
      {"BLACK", QColor(40, 40, 44), QColor(100, 100, 108), QColor(12, 12, 14), QColor(244, 240, 228),
       QColor(0, 0, 0), QColor(176, 176, 184), QColor(34, 34, 38), QColor(210, 210, 214), QColor(122, 122, 130),
       QColor(78, 78, 86), QColor(100, 100, 110), QColor(56, 56, 64)},
      {"RED", QColor(206, 38, 34), QColor(255, 120, 100), QColor(120, 14, 12), QColor(255, 255, 255),
       QColor(70, 0, 0), QColor(255, 170, 150), QColor(240, 52, 40), QColor(70, 0, 0), QColor(236, 132, 118),
       QColor(192, 74, 64), QColor(214, 102, 92), QColor(160, 48, 42)},
  };
  // An index outside 0..4 falls back to entry 0 instead of reading past the table, so Team(5) and
  // Team(-1) both give the nameless look.
  return looks[(t >= 0 && t <= 4) ? t : 0];
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- pieces ----------------------------------------------------------------------------

const char32_t kGlyph[8] = {0, 0x265F, 0x265F, 0x265D, 0x265C, 0x265E, 0x265B, 0x265A};

// The token of one piece, drawn in a 30-unit square scaled by `scale` at (ox, oy).
void DrawPiece(QPainter& p, int team, int kind, double ox, double oy, double scale) {
  const TeamLook& L = Team(team);
  // The translation and scale below are undone by the matching restore, so a caller can draw
  // several pieces with one painter without offsets adding up.
  p.save();
  p.translate(ox, oy);
  p.scale(scale, scale);
  // Body: a lit disc, darker toward the lower right.
  QRadialGradient body(QPointF(11, 10), 17, QPointF(10, 9));
  body.setColorAt(0.0, L.pieceLight);
  body.setColorAt(0.55, L.piece);
  body.setColorAt(1.0, L.pieceDark);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0));
  // The black disc of radius 15 shows past the body of radius 13.9 as a rim 1.1 units wide.
  // AddPieces cuts its mask from a disc of the same radius 15, so change both together.
  p.drawEllipse(QPointF(15, 15), 15.0, 15.0);
  p.setBrush(body);
  p.drawEllipse(QPointF(15, 15), 13.9, 13.9);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(L.ring, 1.1));
  p.drawEllipse(QPointF(15, 15), 12.4, 12.4);

  // Glyph.
  const char32_t ch = kGlyph[kind];
  // Kinds 1 and 2 share one glyph. Kind 2 is set smaller (17 against 22) and lower (17.6 against
  // 15.3) to leave room for the battlement, which reaches up to 4.6.
  QFont f = Font("sans", kind == 2 ? 17 : 22);
  // Checks the font for the character before it is drawn. Kind must be 1..7, because slot 0 of the
  // glyph table holds no character.
  RequireGlyph(f, ch);
  QString s = QString::fromUcs4(&ch, 1);
  double cy = kind == 2 ? 17.6 : 15.3;
  // A team without a valid inkEdge gets an outline mixed from its own piece colour here; AddWords
  // treats the same case differently and draws no outline.
  QColor edge = L.inkEdge.isValid() ? L.inkEdge : Shade(L.piece, 0.35);
  DrawCentredText(p, f, s, 15.0, cy, L.ink, edge, 0.8);
  if (kind == 2) {
    // The Castle Pawn wears a battlement above its head.
    QPainterPath crown;
    const double top = 4.6, base = 8.6, left = 9.2, right = 20.8;
    const double w = (right - left) / 5.0;
    crown.moveTo(left, base);
    crown.lineTo(left, top);
    // Five steps of (20.8 - 9.2) / 5 = 2.32 units. Steps 0, 2 and 4 stand at the full height of
    // 4.6, and steps 1 and 3 drop to 6.4, which gives three teeth with two gaps.
    for (int i = 0; i < 5; ++i) {
      double x0 = left + i * w, x1 = x0 + w;
      double y = (i % 2 == 0) ? top : top + 1.8;
      crown.lineTo(x0, y);
      crown.lineTo(x1, y);
    }
    crown.lineTo(right, base);
    crown.closeSubpath();
    p.setPen(QPen(QColor(70, 44, 0), 0.9));
    p.setBrush(QColor(240, 196, 64));
    p.drawPath(crown);
  }
  p.restore();
}

// Builds the sheet of pieces and one mask that serves every cell, since all tokens have the same
// round silhouette. The mask is made first because each piece is flattened against it.
void AddPieces(Members& m) {
  QImage silhouette = NewArgb(kPieceCell, kPieceCell);
  {
    QPainter* p = BeginPaint(silhouette);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0));
    p->drawEllipse(QPointF(15, 15), 15.0, 15.0);
    EndPaint(p);
  }
  QImage mask = MaskFromCoverage(silhouette);
  QImage sheet = NewRgb(kPieceKinds * kPieceCell, kPieceTeams * kPieceCell);
  for (int t = 1; t <= 4; ++t)
    for (int k = 1; k <= 7; ++k) {
      QImage art = NewArgb(kPieceCell, kPieceCell);
      QPainter* p = BeginPaint(art);
      DrawPiece(*p, t, k, 0, 0, 1.0);
      EndPaint(p);
      // Teams and kinds count from 1 but cells from 0: team 2, kind 3 lands in the third column of
      // the second row.
      Place(sheet, Flatten(art, mask, qRgb(0, 0, 0)), (k - 1) * kPieceCell, (t - 1) * kPieceCell);
    }
  m["gamepieces.bmp"] = BitmapBytes(sheet);
  m["piecemask.bmp"] = BitmapBytes(mask);
}

// ---- board -----------------------------------------------------------------------------

int RegionOf(int x, int y) {
  // Squares more than 8 steps from the centre (8, 8), counted along rows and columns, are off the
  // board. The results are 0 outside, 1 battlefield, 2 moat line and 3 keep: (0, 0) is 16 steps
  // away and gives 0, (8, 13) gives 2, (8, 16) gives 3.
  if (std::abs(x - 8) + std::abs(y - 8) > 8) return 0;
  // The battlefield is x and y from 4 to 12. Its corner (4, 4) is exactly 8 steps from the centre,
  // so the whole 9 x 9 block lies inside the diamond; KeepFieldHighBits relies on that.
  if (x > 3 && x < 13 && y > 3 && y < 13) return 1;
  if (y == 13 || y == 3 || x == 3 || x == 13) return 2;
  return 3;
}
// Names the team whose kingdom holds a square, or 0 for the battlefield and anything off the
// board. With y growing downward, team 1 is at the bottom, 2 on the left, 3 at the top and 4 on
// the right. The order of the tests doesn't matter, because the diamond has no square that is,
// say, both at y >= 13 and at x <= 3.
int OwnerOf(int x, int y) {
  if (RegionOf(x, y) < 2) return 0;
  if (y >= 13) return 1;
  if (x <= 3) return 2;
  if (y <= 3) return 3;
  return 4;
}

// Paints one square at (x0, y0) with side s, where X and Y are board coordinates that pick its
// colour and texture. It expects a square inside the diamond; DrawDiamondSquares skips the others.
// The parity of X + Y gives the chequer, so the centre (8, 8) is dark.
void DrawSquare(QPainter& p, int X, int Y, double x0, double y0, double s) {
  const int region = RegionOf(X, Y), owner = OwnerOf(X, Y);
  const bool dark = (X + Y) % 2 == 0;
  QColor base;
  if (region == 1) base = dark ? kFieldDark : kFieldLight;
  else if (region == 2) base = dark ? Team(owner).moatDark : Team(owner).moatLight;
  else base = dark ? Team(owner).keepDark : Team(owner).keepLight;
  // Texture and line widths are given in 35ths of a square, so the same drawing works at the size
  // of the board and at the 15 pixels of the title screen.
  const double u = s / 35.0;
  p.save();
  // Keeps strokes inside this square. Squares are painted one after another, so a stroke that
  // spilled over would mark a neighbour that is already finished.
  p.setClipRect(QRectF(x0, y0, s, s));
  p.fillRect(QRectF(x0, y0, s, s), base);
  if (region == 1) {
    // Faint grain so the field reads as wood rather than flat paint.
    for (int i = 0; i < 5; ++i) {
      // The key Y * 5 + i keeps the five lines of a square apart from those of the square below: Y
      // = 4 uses 20 to 24, and Y = 5 uses 25 to 29.
      double yy = y0 + (3 + i * 7 + 3 * Hash01(X, Y * 5 + i, 1)) * u;
      p.setPen(QPen(Shade(base, 0.93), 1.0 * u));
      QPainterPath g;
      g.moveTo(x0, yy);
      g.cubicTo(x0 + s * 0.3, yy + 1.5 * u * (Hash01(X, Y, i) - 0.5), x0 + s * 0.7,
                yy - 1.5 * u * (Hash01(Y, X, i) - 0.5), x0 + s, yy);
      p.drawPath(g);
    }
  } else if (region == 2) {
    // Moat: ripples of water running along the moat line.
    const bool across = (owner == 2 || owner == 4);  // the moat runs up and down
    p.setPen(QPen(Shade(base, 1.22), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
      double o = (7 + i * 10.5) * u;
      QPainterPath w;
      for (int k = 0; k <= 14; ++k) {
        double a = k / 14.0;
        // The sine runs through exactly two periods over the square, and its phase depends only on
        // i. The offset at a = 1 therefore equals the one at a = 0, and ripples of neighbouring
        // moat squares meet without a step.
        double along = a * s, off = o + 1.8 * u * std::sin(a * 4 * kPi + i * 1.7);
        QPointF pt = across ? QPointF(x0 + off, y0 + along) : QPointF(x0 + along, y0 + off);
        if (k == 0) w.moveTo(pt);
        else w.lineTo(pt);
      }
      p.drawPath(w);
    }
  } else if (region == 3) {
    // Keep: courses of stone blocks.
    p.setPen(QPen(Shade(base, 0.84), 1.0 * u));
    // Three courses, each 35 / 3 units high. Courses 0 and 2 have upright joints at 8.75 and
    // 26.25, course 1 only at 17.5, so the joints are staggered. The even courses keep their
    // spacing of 17.5 into the next square: from 26.25 to 35 + 8.75.
    for (int row = 0; row < 3; ++row) {
      double yy = y0 + (row * 35.0 / 3.0) * u;
      if (row > 0) p.drawLine(QPointF(x0, yy), QPointF(x0 + s, yy));
      double shift = (row % 2) ? 17.5 : 8.75;
      for (double xx = shift; xx < 35; xx += 17.5)
        p.drawLine(QPointF(x0 + xx * u, yy), QPointF(x0 + xx * u, yy + 35.0 / 3.0 * u));
    }
  }
  // Bevel: lit from the top left.
  p.setPen(QPen(Shade(base, 1.16), 1.0 * u));
  // The inset of half a unit puts the one-unit pen wholly inside the clip; on the very edge half
  // of its width would be cut off. The dark sides are drawn after the light ones and so win at the
  // two corners they share.
  p.drawLine(QPointF(x0 + 0.5 * u, y0 + 0.5 * u), QPointF(x0 + s - 0.5 * u, y0 + 0.5 * u));
  p.drawLine(QPointF(x0 + 0.5 * u, y0 + 0.5 * u), QPointF(x0 + 0.5 * u, y0 + s - 0.5 * u));
  p.setPen(QPen(Shade(base, 0.78), 1.0 * u));
  p.drawLine(QPointF(x0 + s - 0.5 * u, y0 + 0.5 * u), QPointF(x0 + s - 0.5 * u, y0 + s - 0.5 * u));
  p.drawLine(QPointF(x0 + 0.5 * u, y0 + s - 0.5 * u), QPointF(x0 + s - 0.5 * u, y0 + s - 0.5 * u));
  p.restore();
}

// Joins the squares of the diamond into one path. Without simplified() the path would keep each
// square's own border, and stroking it in DrawDiamondEdges would draw a grid over the board
// instead of just the rim.
QPainterPath DiamondOutline(double ox, double oy, double s) {
  QPainterPath all;
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X)
      if (RegionOf(X, Y)) all.addRect(QRectF(ox + X * s, oy + Y * s, s, s));
  return all.simplified();
}

// The board in a 17 x 17 grid of s-pixel squares whose corner is (ox, oy): the squares,
// then (DrawDiamondEdges) the walls of the kingdoms and the rim.
void DrawDiamondSquares(QPainter& p, double ox, double oy, double s) {
  QPainterPath outline = DiamondOutline(ox, oy, s);
  // A soft shadow from four faint copies, offset by 4.8, 3.6, 2.4 and 1.2 pixels when s is 35.
  // Their overlap is darkest close to the board. It has to come before the squares, which cover
  // the part beneath them.
  for (int i = 4; i >= 1; --i) {
    p.fillPath(outline.translated(i * s / 35.0 * 1.2, i * s / 35.0 * 1.2), QColor(0, 0, 0, 40));
  }
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X)
      if (RegionOf(X, Y)) DrawSquare(p, X, Y, ox + X * s, oy + Y * s, s);
}

void DrawDiamondEdges(QPainter& p, double ox, double oy, double s) {
  QPainterPath outline = DiamondOutline(ox, oy, s);
  // The moat lines are walls of the kingdoms: a darker line on the battlefield side.
  p.setPen(QPen(QColor(40, 30, 20, 150), std::max(1.0, 1.4 * s / 35.0)));
  // Each wall lies on the border between moat and battlefield and spans the seven moat squares of
  // that side: for the bottom one, y = 13 and x from 5 to 11, whose right edge is at 12.
  p.drawLine(QPointF(ox + 5 * s, oy + 13 * s), QPointF(ox + 12 * s, oy + 13 * s));
  p.drawLine(QPointF(ox + 5 * s, oy + 4 * s), QPointF(ox + 12 * s, oy + 4 * s));
  p.drawLine(QPointF(ox + 4 * s, oy + 5 * s), QPointF(ox + 4 * s, oy + 12 * s));
  p.drawLine(QPointF(ox + 13 * s, oy + 5 * s), QPointF(ox + 13 * s, oy + 12 * s));
  p.setPen(QPen(QColor(196, 160, 84), std::max(1.0, 1.5 * s / 35.0)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
}

// Both stages in one go, for the title screen, where the battlefield needs no adjustment in
// between.
void DrawDiamond(QPainter& p, double ox, double oy, double s) {
  DrawDiamondSquares(p, ox, oy, s);
  DrawDiamondEdges(p, ox, oy, s);
}

// Raises every channel of the battlefield to at least 128 (see kFieldDark).
void KeepFieldHighBits(QImage& img) {
  // Board squares 4 to 12 both ways are exactly those for which RegionOf gives 1, so no moat or
  // keep pixel is touched.
  for (int Y = 4; Y <= 12; ++Y)
    for (int X = 4; X <= 12; ++X)
      for (int y = 0; y < kSquare; ++y)
        for (int x = 0; x < kSquare; ++x) {
          int px = X * kSquare + kBoardX0 + x, py = Y * kSquare + kBoardY0 + y;
          QRgb c = img.pixel(px, py);
          // Works on each channel by itself: 100 becomes 128, while 128 and above stay as they
          // are. A raised channel therefore has its top bit set.
          img.setPixel(px, py, qRgb(std::max(128, qRed(c)), std::max(128, qGreen(c)), std::max(128, qBlue(c))));
        }
}

// Fills the image with base varied by two layers of noise: coarse patches of 3 x 3 pixels from the
// integer division, weighted 0.6, and single pixels, weighted 0.4. It writes scan lines as QRgb,
// so the image must have 32 bits per pixel. The call uses both salt and salt + 1.
void DrawStoneBackground(QImage& img, QColor base, int salt) {
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      double n = 0.6 * Hash01(x / 3, y / 3, salt) + 0.4 * Hash01(x, y, salt + 1);
      // The brightness factor runs from 0.88 at n = 0 to 1.08 at n = 1. It can pass 1, hence the
      // cap at 255 for a bright base.
      double f = 0.88 + 0.2 * n;
      line[x] = qRgb(std::min(255, int(base.red() * f)), std::min(255, int(base.green() * f)),
                     std::min(255, int(base.blue() * f)));
    }
  }
}

// Paints in layers, and their order matters: stone, dungeons, squares, the raised battlefield,
// then walls and rim. Walls drawn before KeepFieldHighBits would have their dark pixels inside the
// battlefield lifted to 128 as well.
void AddBoard(Members& m) {
  QImage img = NewRgb(kBoardSize, kBoardSize);
  DrawStoneBackground(img, QColor(38, 42, 52), 7);
  QPainter* p = BeginPaint(img);
  // The dungeons: ten niches in each corner, framed in the holder's colour.
  for (int t = 1; t <= 4; ++t) {
    QColor frame = Team(t).marker;
    // Team 3's palette is close to black and would hardly show on the dark stone, so its dungeons
    // get a light grey frame.
    if (t == 3) frame = QColor(176, 176, 188);
    frame.setAlpha(170);
    for (int s = 0; s < 10; ++s) {
      // The tables give each team an origin and a signed step, so one list of ten slot columns and
      // rows serves all four corners. The team index starts at 1 here too.
      int x = kDungeonOriginX[t] + kDungeonStepX[t] * kDungeonSlotColumn[s];
      int y = kDungeonOriginY[t] + kDungeonStepY[t] * kDungeonSlotRow[s];
      // Surrounds a cell of 30 pixels with a margin of 1.5 on each side, hence 33. The bars stand
      // 33 / 5 = 6.6 apart and split that width into five equal gaps.
      QRectF r(x - 1.5, y - 1.5, 33, 33);
      p->setPen(QPen(frame, 1.2));
      p->setBrush(QColor(16, 18, 24, 200));
      p->drawRoundedRect(r, 5, 5);
      // Bars across each cell of the dungeon.
      QColor bar = frame;
      bar.setAlpha(70);
      p->setPen(QPen(bar, 1.6));
      for (int i = 1; i <= 4; ++i) p->drawLine(QPointF(x - 1.5 + i * 6.6, y + 2), QPointF(x - 1.5 + i * 6.6, y + 28));
    }
  }
  DrawDiamondSquares(*p, kBoardX0, kBoardY0, kSquare);
  // The painter is closed before KeepFieldHighBits reads and writes pixels directly, and a new one
  // is opened for the edges.
  EndPaint(p);
  KeepFieldHighBits(img);
  p = BeginPaint(img);
  DrawDiamondEdges(*p, kBoardX0, kBoardY0, kSquare);
  EndPaint(p);
  m["gameboard.bmp"] = BitmapBytes(img);
}

// ---- history tiles, indicator square ---------------------------------------------------

void DrawArrow(QPainter& p, double dx, double dy, const QColor& fill, const QColor& edge) {
  p.save();
  p.translate(17.5, 17.5);
  // Qt's y axis points down and positive angles turn clockwise, so the angle can be used as it
  // comes: (0, 1) gives 90 degrees and points down, (1, -1) gives -45 and points up and to the
  // right.
  p.rotate(std::atan2(dy, dx) * 180.0 / kPi);
  // Diagonal arrows are a little longer, since there is more room toward a corner. The callers
  // pass exact -1, 0 or 1, so comparing with zero is reliable.
  double len = (dx != 0 && dy != 0) ? 13.5 : 12.0;
  QPainterPath a;
  a.moveTo(len, 0);
  a.lineTo(len - 9, -7);
  a.lineTo(len - 9, -2.6);
  a.lineTo(-len, -2.6);
  a.lineTo(-len, 2.6);
  a.lineTo(len - 9, 2.6);
  a.lineTo(len - 9, 7);
  a.closeSubpath();
  p.setPen(QPen(edge, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(a);
  p.restore();
}

// Builds four L shapes from one outline. Bit 0 of c selects the right side, bit 1 the bottom, and
// sx and sy point inward from there. With (0.5, 12, 4) the top left one runs from (0.5, 0.5) to
// (12.5, 0.5), is 4 thick, and goes down to y = 12.5.
QPainterPath Brackets(double inset, double arm, double thick) {
  QPainterPath path;
  const double a = inset, b = 35 - inset;
  for (int c = 0; c < 4; ++c) {
    double sx = (c & 1) ? -1 : 1, sy = (c & 2) ? -1 : 1;
    double x = (c & 1) ? b : a, y = (c & 2) ? b : a;
    QPainterPath l;
    l.moveTo(x, y);
    l.lineTo(x + sx * arm, y);
    l.lineTo(x + sx * arm, y + sy * thick);
    l.lineTo(x + sx * thick, y + sy * thick);
    l.lineTo(x + sx * thick, y + sy * arm);
    l.lineTo(x, y + sy * arm);
    l.closeSubpath();
    path.addPath(l);
  }
  return path.simplified();
}

// One 35 x 35 tile of column c in the look of `row` (1..4 a team, 5 the move under way).
void DrawTile(QPainter& p, int column, int row) {
  // Row 5 belongs to no team and takes the neutral look of entry 0. Column 3 isn't drawn here;
  // AddHistory sends it to FrozenTile.
  const TeamLook& L = Team(row == 5 ? 0 : row);
  QColor fill = L.marker, edge = L.markerEdge;
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (column) {
    case 0: {  // from-marker: a frame around the square
      QPainterPath frame;
      frame.addRoundedRect(QRectF(0, 0, 35, 35), 5, 5);
      frame.addRoundedRect(QRectF(3.4, 3.4, 28.2, 28.2), 3, 3);
      // With one rectangle inside the other, the odd-even rule fills only the ring between them,
      // 3.4 wide, and leaves the middle empty so the piece on the square stays visible.
      frame.setFillRule(Qt::OddEvenFill);
      p.setPen(QPen(edge, 1.0));
      p.setBrush(fill);
      p.drawPath(frame);
      // Small notches in the middle of each side point inward.
      for (int k = 0; k < 4; ++k) {
        // Saved and restored on each pass, so every turn starts from the unrotated tile and the
        // same triangle lands on each of the four sides.
        p.save();
        p.translate(17.5, 17.5);
        p.rotate(90 * k);
        QPainterPath n;
        n.moveTo(-4, -17.5);
        n.lineTo(4, -17.5);
        n.lineTo(0, -12.5);
        n.closeSubpath();
        p.drawPath(n);
        p.restore();
      }
      break;
    }
    case 1: {  // target: corner brackets
      p.setPen(QPen(edge, 1.0));
      p.setBrush(fill);
      p.drawPath(Brackets(0.5, 12, 4));
      break;
    }
    case 2: {  // capture: heavy corner wedges and a thin frame
      QPainterPath path;
      for (int c = 0; c < 4; ++c) {
        double x = (c & 1) ? 35 : 0, y = (c & 2) ? 35 : 0;
        double sx = (c & 1) ? -1 : 1, sy = (c & 2) ? -1 : 1;
        QPainterPath w;
        w.moveTo(x, y);
        w.lineTo(x + sx * 14, y);
        w.lineTo(x, y + sy * 14);
        w.closeSubpath();
        path.addPath(w);
      }
      QPainterPath frame;
      frame.addRect(QRectF(0, 0, 35, 35));
      frame.addRect(QRectF(2.2, 2.2, 30.6, 30.6));
      frame.setFillRule(Qt::OddEvenFill);
      // Merging wedges and frame into one shape makes the dark pen follow the common outline
      // instead of crossing the fill where they overlap.
      path = path.united(frame);
      p.setPen(QPen(edge, 1.0));
      p.setBrush(fill);
      p.drawPath(path);
      // Crossed blades in the corners say "taken".
      p.setPen(QPen(edge, 1.3));
      for (int c = 0; c < 4; ++c) {
        double x = (c & 1) ? 35 : 0, y = (c & 2) ? 35 : 0;
        double sx = (c & 1) ? -1 : 1, sy = (c & 2) ? -1 : 1;
        // In the top left corner the stroke runs from (2.5, 6.5) to (6.5, 2.5), parallel to the
        // long side of the wedge; the signs mirror it into the other corners.
        p.drawLine(QPointF(x + sx * 2.5, y + sy * 6.5), QPointF(x + sx * 6.5, y + sy * 2.5));
      }
      break;
    }
    // The column number fixes the direction: 4 to 7 are left, right, up and down; 8 to 11 are
    // up-right, down-left, up-left and down-right. Renumbering them changes the layout of
    // history.bmp.
    case 4: DrawArrow(p, -1, 0, fill, edge); break;
    case 5: DrawArrow(p, 1, 0, fill, edge); break;
    case 6: DrawArrow(p, 0, -1, fill, edge); break;
    case 7: DrawArrow(p, 0, 1, fill, edge); break;
    case 8: DrawArrow(p, 1, -1, fill, edge); break;
    case 9: DrawArrow(p, -1, 1, fill, edge); break;
    case 10: DrawArrow(p, -1, -1, fill, edge); break;
    case 11: DrawArrow(p, 1, 1, fill, edge); break;
    default: break;
  }
}

// The frozen-piece marker: an icy frame and a sparse frost over the piece, so the piece
// underneath still reads.
void FrozenTile(int row, QImage& pic, QImage& mask) {
  // Returns the picture and its mask through pic and mask. The solid shapes are painted first and
  // the mask is taken from them; the frost is then added to both pixel by pixel.
  const QColor ice(196, 236, 255), iceEdge(40, 90, 130);
  QImage art = NewArgb(35, 35);
  QPainter* p = BeginPaint(art);
  QPainterPath frame;
  frame.addRect(QRectF(0, 0, 35, 35));
  frame.addRect(QRectF(3, 3, 29, 29));
  frame.setFillRule(Qt::OddEvenFill);
  // Icicles hang from the top edge.
  for (int i = 0; i < 5; ++i) {
    QPainterPath ic;
    double x = 5 + i * 6.2;
    ic.moveTo(x - 2.2, 2.5);
    ic.lineTo(x + 2.2, 2.5);
    // Even icicles hang 8 units and odd ones 5, so the tips alternate between y = 10.5 and y =
    // 7.5.
    ic.lineTo(x, 2.5 + (i % 2 ? 5 : 8));
    ic.closeSubpath();
    frame = frame.united(ic);
  }
  p->setPen(QPen(iceEdge, 1.0));
  p->setBrush(ice);
  p->drawPath(frame);
  // A team-coloured pin in the lower right corner tells whose piece froze.
  const TeamLook& L = Team(row);
  p->setPen(QPen(L.markerEdge, 1.0));
  p->setBrush(L.marker);
  p->drawEllipse(QPointF(29.5, 29.5), 3.8, 3.8);
  EndPaint(p);
  QImage m = MaskFromCoverage(art);
  // Frost: a lattice of ice over the rim of the piece, leaving its figure clear, and clear of the pin.
  for (int y = 4; y < 31; ++y)
    for (int x = 4; x < 31; ++x) {
      double r = std::hypot(x + 0.5 - 17.5, y + 0.5 - 17.5);
      // Takes every fourth pixel of a row and shifts the pattern by two from row to row. Pixel (4,
      // 16) gives 36 % 4 = 0 and lies 13 from the centre, so it is frosted; (16, 16) also fits the
      // pattern but is only 1.4 away and stays clear.
      if ((x + 2 * y) % 4 == 0 && r > 10.5 && (x < 24 || y < 24)) {
        // The mask was taken before the frost existed, so each frost pixel has to be opened in it
        // by hand; set only in art, it would be blacked out by the cut in AddHistory.
        m.setPixel(x, y, qRgb(0, 0, 0));
        art.setPixel(x, y, qRgba(222, 244, 255, 255));
      }
    }
  pic = Flatten(art, m, iceEdge.rgb());
  mask = m;
}

// Lays out one column for each marker, with its mask in row 0, the four teams in rows 1 to 4 and
// the move under way in row 5.
void AddHistory(Members& m) {
  QImage sheet = NewRgb(kHistoryColumns * kSquare, kHistoryRows * kSquare);
  for (int c = 0; c < kHistoryColumns; ++c) {
    QImage colMask;
    for (int row = 1; row <= 5; ++row) {
      QImage pic, mask;
      if (c == 3) {
        // The frozen marker has no neutral version: row 5 repeats team 1's tile.
        FrozenTile(row == 5 ? 1 : row, pic, mask);
      } else {
        QImage art = NewArgb(35, 35);
        QPainter* p = BeginPaint(art);
        DrawTile(*p, c, row);
        EndPaint(p);
        mask = MaskFromCoverage(art);
        pic = Flatten(art, mask, Team(row == 5 ? 0 : row).markerEdge.rgb());
      }
      // Row 1 comes first in the loop, so the shared mask is ready before any row is cut,
      // including row 1 itself.
      if (row == 1) colMask = mask;
      // All rows of a column share one mask: cut each row with the first row's mask.
      QImage cut = pic;
      for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 35; ++x)
          if ((colMask.pixel(x, y) & 0xFFFFFF) != 0) cut.setPixel(x, y, qRgb(0, 0, 0));
      Place(sheet, cut, c * kSquare, row * kSquare);
    }
    Place(sheet, colMask, c * kSquare, 0);
  }
  m["history.bmp"] = BitmapBytes(sheet);
}

void AddIndicator(Members& m) {
  // A frame in the strobe colour with a dark line on both of its edges. The tint is a
  // bitwise AND of the strobe colour with this picture, so the frame is pure white (the
  // colour itself) or black (the outline): a grey would pick bits out of the colour and
  // flicker as the strobe runs.
  auto band = [](int x, int y) {
    // Points outside the tile count as not in the band, so the neighbour tests below may step over
    // the border.
    if (x < 0 || y < 0 || x >= kSquare || y >= kSquare) return false;
    int d = std::min(std::min(x, y), std::min(kSquare - 1 - x, kSquare - 1 - y));
    // The corners reach further in, like the corners of a sight.
    int cx = std::min(x, kSquare - 1 - x), cy = std::min(y, kSquare - 1 - y);
    // d is the distance to the nearest side. The band is 4 pixels deep along the sides and 6
    // within 9 pixels of a corner: (10, 4) is out, while (5, 5) is in.
    return d < 4 || (cx < 9 && cy < 9 && d < 6);
  };
  QImage base = NewRgb(kSquare, kSquare);
  QImage mask = NewRgb(kSquare, kSquare, qRgb(255, 255, 255));
  for (int y = 0; y < kSquare; ++y)
    for (int x = 0; x < kSquare; ++x) {
      if (!band(x, y)) continue;
      mask.setPixel(x, y, qRgb(0, 0, 0));
      // A band pixel belongs to the outline if it touches the tile's border or has a neighbour
      // outside the band. Along a side, away from the corners, the four pixels are thus black,
      // white, white, black.
      bool edge = x == 0 || y == 0 || x == kSquare - 1 || y == kSquare - 1 || !band(x - 1, y) || !band(x + 1, y) ||
                  !band(x, y - 1) || !band(x, y + 1);
      base.setPixel(x, y, edge ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  m["squarebase.bmp"] = BitmapBytes(base);
  m["squaremask.bmp"] = BitmapBytes(mask);
}

// ---- title -----------------------------------------------------------------------------

void AddTitle(Members& m, const std::vector<Placed>& start) {
  QImage img = NewRgb(600, 600);
  {
    QPainter* p = BeginPaint(img);
    QLinearGradient bg(0, 0, 0, 600);
    bg.setColorAt(0, QColor(18, 26, 52));
    bg.setColorAt(1, QColor(6, 8, 18));
    p->fillRect(img.rect(), bg);
    // Faint stars.
    for (int i = 0; i < 140; ++i) {
      // The second argument separates a star's uses of the hash: 1 and 2 for position, 3 for
      // opacity, 4 for size. The size is asked for twice with the same key, so both radii agree
      // and the star is round.
      double x = Hash01(i, 1, 31) * 600, y = Hash01(i, 2, 31) * 600;
      double a = 40 + 120 * Hash01(i, 3, 31);
      p->setPen(Qt::NoPen);
      p->setBrush(QColor(220, 225, 255, int(a)));
      p->drawEllipse(QPointF(x, y), 0.7 + Hash01(i, 4, 31), 0.7 + Hash01(i, 4, 31));
    }
    QRadialGradient glow(QPointF(300, 360), 260);
    glow.setColorAt(0, QColor(120, 100, 60, 90));
    glow.setColorAt(1, QColor(120, 100, 60, 0));
    p->fillRect(img.rect(), glow);

    // Centres the 17 squares on (300, 360): half the board is 8.5 * 15 = 127.5, so it spans 172.5
    // to 427.5 across and 232.5 to 487.5 down. The kings further on are placed just outside these
    // limits.
    const double s = 15, ox = 300 - 8.5 * s, oy = 360 - 8.5 * s;
    DrawDiamond(*p, ox, oy, s);
    // The armies in their kingdoms, as tokens of their colours.
    for (const Placed& pc : start) {
      const TeamLook& L = Team(pc.team);
      p->setPen(QPen(QColor(0, 0, 0, 200), 0.8));
      p->setBrush(L.piece);
      // Positions in start are board coordinates, and adding 0.5 moves to the middle of the
      // square. Kind 7, the king, gets a gold dot on top.
      p->drawEllipse(QPointF(ox + (pc.x + 0.5) * s, oy + (pc.y + 0.5) * s), s * 0.36, s * 0.36);
      if (pc.kind == 7) {
        p->setBrush(QColor(240, 196, 64));
        p->drawEllipse(QPointF(ox + (pc.x + 0.5) * s, oy + (pc.y + 0.5) * s), s * 0.17, s * 0.17);
      }
    }
    // The four kings stand at their own sides of the board.
    DrawPiece(*p, 3, 7, 300 - 24, 196 - 24, 48 / 30.0);
    DrawPiece(*p, 2, 7, 108 - 24, 360 - 24, 48 / 30.0);
    DrawPiece(*p, 4, 7, 492 - 24, 360 - 24, 48 / 30.0);
    DrawPiece(*p, 1, 7, 300 - 24, 524 - 24, 48 / 30.0);

    // The gradient is laid out in picture coordinates, from y = 40 to 120 around the title's
    // centre at 82. If the title moves, these limits have to move with it.
    QLinearGradient gold(0, 40, 0, 120);
    gold.setColorAt(0, QColor(255, 236, 160));
    gold.setColorAt(0.5, QColor(232, 184, 72));
    gold.setColorAt(1, QColor(160, 110, 30));
    QFont title = Font("serif-bold", 68);
    DrawCentredText(*p, title, "OSTREVALE", 300, 82, gold, QColor(30, 16, 0), 2.2);
    DrawCentredText(*p, Font("serif", 21), "Chess for four kingdoms", 300, 138, QColor(222, 224, 236));
    p->setPen(QPen(QColor(200, 160, 80), 1.2));
    p->drawLine(QPointF(150, 160), QPointF(450, 160));
    DrawCentredText(*p, Font("sans", 14), "Click anywhere to begin", 300, 578, QColor(200, 204, 220));
    EndPaint(p);
  }
  m["titlescreen.bmp"] = BitmapBytes(img);
}

// ---- victory, flags, winners' words ----------------------------------------------------

// The curtain at the top varies across only, never downward, because the flag steps
// restore it from five rows lower.
QColor CurtainAt(int x) {
  // Two waves, 46 and 11 pixels long, are mixed into a factor between 0.55 and 1.0, so red varies
  // from 75 to 138. The row is not a parameter, which is what keeps each column in one colour.
  double fold = 0.5 + 0.5 * std::sin(2 * kPi * x / 46.0 + 0.8);
  double fine = 0.5 + 0.5 * std::sin(2 * kPi * x / 11.0);
  double f = 0.55 + 0.35 * fold + 0.1 * fine;
  return QColor(int(138 * f), int(22 * f), int(36 * f));
}

void AddVictory(Members& m) {
  QImage img = NewRgb(600, 600);
  QPainter* p = BeginPaint(img);
  QLinearGradient bg(0, kCurtainBottom, 0, 600);
  bg.setColorAt(0, QColor(34, 22, 40));
  bg.setColorAt(1, QColor(10, 8, 14));
  p->fillRect(QRect(0, kCurtainBottom, 600, 600 - kCurtainBottom), bg);
  QRadialGradient glow(QPointF(300, 330), 300);
  glow.setColorAt(0, QColor(255, 210, 120, 70));
  glow.setColorAt(1, QColor(255, 210, 120, 0));
  p->fillRect(QRect(0, kCurtainBottom, 600, 600 - kCurtainBottom), glow);
  // Rays of light behind the words.
  p->setPen(Qt::NoPen);
  // Eighteen rays, one every 20 degrees and each 8 degrees wide, start at (300, 350). The
  // intersection trims them to the area under the curtain.
  for (int i = 0; i < 18; ++i) {
    double a0 = (i * 20.0) * kPi / 180.0, a1 = a0 + 8 * kPi / 180.0;
    QPainterPath ray;
    ray.moveTo(300, 350);
    ray.lineTo(300 + 420 * std::cos(a0), 350 + 420 * std::sin(a0));
    ray.lineTo(300 + 420 * std::cos(a1), 350 + 420 * std::sin(a1));
    ray.closeSubpath();
    p->setBrush(QColor(255, 220, 150, 16));
    p->drawPath(ray.intersected([] {
      QPainterPath r;
      r.addRect(0, kCurtainBottom, 600, 600 - kCurtainBottom);
      return r;
    }()));
  }
  // Closed here because the curtain is written with setPixel; painting resumes with a new painter
  // afterwards, so fringe and pole lie on top of the curtain.
  EndPaint(p);
  for (int x = 0; x < 600; ++x) {
    QRgb c = CurtainAt(x).rgb();
    for (int y = 0; y < kCurtainBottom; ++y) img.setPixel(x, y, c);
  }
  p = BeginPaint(img);
  // Gold fringe under the curtain.
  QPainterPath fringe;
  fringe.moveTo(0, kCurtainBottom - 6);
  for (int x = 0; x <= 600; x += 20) {
    fringe.lineTo(x, kCurtainBottom - 6);
    // A quadratic curve reaches only halfway to its control point, so each scallop, from 6 above
    // the curtain's end toward a point 12 below it, hangs 3 pixels below. The last one starts at x
    // = 600 and falls outside the picture.
    fringe.quadTo(x + 10, kCurtainBottom + 12, x + 20, kCurtainBottom - 6);
  }
  fringe.lineTo(600, kCurtainBottom - 12);
  fringe.lineTo(0, kCurtainBottom - 12);
  fringe.closeSubpath();
  QLinearGradient fg(0, kCurtainBottom - 12, 0, kCurtainBottom + 12);
  fg.setColorAt(0, QColor(255, 226, 140));
  fg.setColorAt(1, QColor(150, 100, 24));
  p->setPen(QPen(QColor(90, 56, 10), 1));
  p->setBrush(fg);
  p->drawPath(fringe);
  // The flagpole: a column, the same on every row it crosses.
  QLinearGradient pole(kPoleX0, 0, kPoleX1, 0);
  pole.setColorAt(0, QColor(120, 84, 20));
  pole.setColorAt(0.4, QColor(255, 230, 150));
  pole.setColorAt(1, QColor(110, 70, 14));
  p->setPen(Qt::NoPen);
  p->setBrush(pole);
  // The pole ends 12 pixels above the curtain's lower end, just where the fringe begins. At the
  // top it starts at y = 12, under the ball, which covers y from 2 to 14.
  p->drawRect(QRectF(kPoleX0, 12, kPoleX1 - kPoleX0, kCurtainBottom - 12 - 12));
  QRadialGradient ball(QPointF(kPoleX0 + 1, 7), 7);
  ball.setColorAt(0, QColor(255, 240, 180));
  ball.setColorAt(1, QColor(150, 100, 20));
  p->setBrush(ball);
  p->drawEllipse(QPointF((kPoleX0 + kPoleX1) / 2.0, 8), 6, 6);

  QLinearGradient gold(0, 205, 0, 275);
  gold.setColorAt(0, QColor(255, 240, 170));
  gold.setColorAt(0.5, QColor(236, 188, 70));
  gold.setColorAt(1, QColor(170, 116, 30));
  DrawCentredText(*p, Font("serif-bold", 62), "VICTORY", 300, 244, gold, QColor(40, 20, 0), 2.0);
  // A rule with a star under the words.
  p->setPen(QPen(QColor(210, 170, 90), 1.4));
  p->drawLine(QPointF(120, 420), QPointF(270, 420));
  p->drawLine(QPointF(330, 420), QPointF(480, 420));
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, alternating between radius 11 and 4.5, make a star with five
    // tips; starting at -90 degrees turns the first tip up.
    double a = -kPi / 2 + i * kPi / 5, r = (i % 2) ? 4.5 : 11;
    QPointF pt(300 + r * std::cos(a), 420 + r * std::sin(a));
    if (i == 0) star.moveTo(pt);
    else star.lineTo(pt);
  }
  star.closeSubpath();
  p->setPen(Qt::NoPen);
  p->setBrush(QColor(236, 190, 80));
  p->drawPath(star);
  DrawCentredText(*p, Font("serif", 20), "The kingdoms bow to the victors.", 300, 462, QColor(232, 222, 200));
  DrawCentredText(*p, Font("sans", 14), "Click to see the final board", 300, 570, QColor(180, 172, 160));
  EndPaint(p);
  m["victory.bmp"] = BitmapBytes(img);
}

// The flat cloth of team t, before it waves.
QImage FlatFlag(int t) {
  const TeamLook& L = Team(t);
  QImage img = NewArgb(kFlagClothW, kFlagClothH);
  QPainter* p = BeginPaint(img);
  QColor cloth = L.piece, ink = L.ink;
  p->fillRect(img.rect(), cloth);
  // A gold band along the hoist and a gold hem.
  p->fillRect(QRectF(0, 0, 7, kFlagClothH), QColor(214, 172, 64));
  p->setPen(QPen(QColor(214, 172, 64), 2));
  p->drawRect(QRectF(1, 1, kFlagClothW - 2, kFlagClothH - 2));
  // The team's king at 34 pixels, centred between the upper and lower edge. The name beside it has
  // an outline except for team 1, which gets an invalid colour and width 0.
  DrawPiece(*p, t, 7, 13, (kFlagClothH - 34) / 2.0, 34 / 30.0);
  DrawCentredText(*p, Font("serif-bold", 19), L.name, 96, kFlagClothH / 2.0, ink,
                  t == 1 ? QColor() : Shade(cloth, 0.4), t == 1 ? 0 : 0.8);
  EndPaint(p);
  return img;
}

// Vertical shift of the cloth at column x. The amplitude grows from 0 at the pole, so the hoist
// stays fixed, to 3.6 at the full cell width. Each frame moves the wave on by a quarter period, so
// frame 4 would look like frame 0.
double FlagWave(int x, int frame) {
  double amp = 3.6 * x / double(kFlagCellW);
  return amp * std::sin(2 * kPi * x / 64.0 - frame * kPi / 2);
}

// One column per frame, with the mask in row 0 and the teams in rows 1 to 4. The wave doesn't
// depend on the team, so one mask per frame is enough.
void AddFlags(Members& m) {
  QImage sheet = NewRgb(kFlagFrames * kFlagCellW, kFlagRows * kFlagCellH);
  for (int f = 0; f < kFlagFrames; ++f) {
    QImage mask = NewRgb(kFlagCellW, kFlagCellH, qRgb(255, 255, 255));
    for (int x = 0; x < kFlagClothW; ++x) {
      // The same rounded shift is worked out again for the cloth below. Both have to stay
      // identical, or the cloth would slip against its mask. kFlagTop and the cell height must
      // leave room for the shift, up to 4 pixels either way after rounding.
      int top = kFlagTop + int(std::lround(FlagWave(x, f)));
      for (int y = top; y < top + kFlagClothH; ++y) mask.setPixel(x, y, qRgb(0, 0, 0));
    }
    Place(sheet, mask, f * kFlagCellW, 0);
    for (int t = 1; t <= 4; ++t) {
      // Converted to a format without alpha, so pixel() returns plain opaque colours for the
      // shading.
      QImage flat = FlatFlag(t).convertToFormat(QImage::Format_RGB32);
      QImage cell = NewRgb(kFlagCellW, kFlagCellH);
      for (int x = 0; x < kFlagClothW; ++x) {
        // The difference over two columns shows how steeply the cloth falls to the right. Falling
        // parts get darker and rising ones lighter: a slope of 0.5 gives 0.86, and -0.5 gives
        // 1.14, which the next step softens to 1.112.
        double slope = FlagWave(x + 1, f) - FlagWave(x - 1, f);
        double light = 1.0 - 0.28 * slope;
        int top = kFlagTop + int(std::lround(FlagWave(x, f)));
        for (int y = 0; y < kFlagClothH; ++y) {
          QColor c(flat.pixel(x, y));
          c = light >= 1 ? Shade(c, 1 + (light - 1) * 0.8) : Shade(c, light);
          cell.setPixel(x, top + y, c.rgb());
        }
      }
      Place(sheet, cell, f * kFlagCellW, t * kFlagCellH);
    }
  }
  m["flags.bmp"] = BitmapBytes(sheet);
}

// Outline of the winner's banner, 270 wide. The tails reach under the plaque, 16 to 30 on the left
// and 240 to 254 on the right, so the union is a single shape. AddWords uses it for both the mask
// and the art, so they match.
QPainterPath BannerShape() {
  QPainterPath tails;
  // Swallow-tailed ends behind the plaque.
  tails.moveTo(0, 24);
  tails.lineTo(30, 24);
  tails.lineTo(30, 80);
  tails.lineTo(0, 80);
  tails.lineTo(11, 52);
  tails.closeSubpath();
  tails.moveTo(270, 24);
  tails.lineTo(240, 24);
  tails.lineTo(240, 80);
  tails.lineTo(270, 80);
  tails.lineTo(259, 52);
  tails.closeSubpath();
  QPainterPath plaque;
  plaque.addRoundedRect(QRectF(16, 8, 238, 74), 12, 12);
  return tails.united(plaque);
}

void AddWords(Members& m) {
  QImage sheet = NewRgb(kWordW, kWordH * 5);
  QImage silhouette = NewArgb(kWordW, kWordH);
  {
    QPainter* p = BeginPaint(silhouette);
    p->fillPath(BannerShape(), QColor(0, 0, 0));
    EndPaint(p);
  }
  QImage mask = MaskFromCoverage(silhouette);
  Place(sheet, mask, 0, 0);
  for (int t = 1; t <= 4; ++t) {
    const TeamLook& L = Team(t);
    QImage art = NewArgb(kWordW, kWordH);
    QPainter* p = BeginPaint(art);
    QPainterPath tails;
    tails.addPath(BannerShape());
    // Fills the whole banner in a darker tone; the plaque painted next covers the middle, and only
    // the tails keep it. Team 3 is nearly black already and gets a grey instead of a darker shade.
    p->fillPath(tails, t == 3 ? QColor(96, 96, 104) : Shade(L.piece, 0.7));
    QPainterPath plaque;
    // The same rectangle and corner radius as the plaque in BannerShape. Change both together, or
    // the lit part no longer fits the mask.
    plaque.addRoundedRect(QRectF(16, 8, 238, 74), 12, 12);
    QLinearGradient g(0, 8, 0, 82);
    g.setColorAt(0, L.pieceLight);
    g.setColorAt(0.45, L.piece);
    g.setColorAt(1, L.pieceDark);
    p->fillPath(plaque, g);
    p->setPen(QPen(QColor(222, 180, 70), 3));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(19.5, 11.5, 231, 67), 9, 9);
    QColor edge = L.inkEdge.isValid() ? L.inkEdge : QColor();
    // A team without an inkEdge gets its name without an outline, by way of width 0.
    DrawCentredText(*p, Font("serif-bold", 44), L.name, 135, 46, L.ink, edge, edge.isValid() ? 1.2 : 0);
    EndPaint(p);
    Place(sheet, Flatten(art, mask, qRgb(40, 28, 8)), 0, kWordH * t);
  }
  m["newvicword.bmp"] = BitmapBytes(sheet);
}

// ---- hints -----------------------------------------------------------------------------

// A mouse seen from above with the button to press filled in and a burst beside it.
void DrawMouse(QPainter& p, double cx, double top, bool left) {
  const QColor white(255, 255, 255);
  const double w = 34, h = 48, split = 20;
  QRectF body(cx - w / 2, top, w, h);
  QPainterPath shell;
  shell.addRoundedRect(body, w / 2, w / 2);
  p.setPen(QPen(white, 1.8));
  p.setBrush(Qt::NoBrush);
  QPainterPath cable;
  cable.moveTo(cx, top);
  cable.cubicTo(cx, top - 5, cx + 8, top - 3, cx + 11, top - 7);
  p.drawPath(cable);
  p.drawPath(shell);
  p.drawLine(QPointF(cx - w / 2, top + split), QPointF(cx + w / 2, top + split));
  p.drawLine(QPointF(cx, top), QPointF(cx, top + split));
  // The pressed button: the body's inside, on one side of the middle line, above the split.
  QPainterPath inner;
  // The button is the part of a slightly smaller body that lies in one upper half. Intersecting
  // gives it the rounded shoulder of the shell, and the 1.6 taken off at the middle and at the
  // split leaves a dark gap beside the lines.
  inner.addRoundedRect(body.adjusted(2.2, 2.2, -2.2, -2.2), w / 2 - 2.2, w / 2 - 2.2);
  QPainterPath half;
  half.addRect(left ? QRectF(cx - w / 2, top, w / 2 - 1.6, split - 1.6) : QRectF(cx + 1.6, top, w / 2, split - 1.6));
  p.setPen(Qt::NoPen);
  p.setBrush(white);
  p.drawPath(inner.intersected(half));
  // Three short rays say "click".
  const double sx = left ? -1 : 1, bx = cx + sx * (w / 2 + 3), by = top + 7;
  p.setPen(QPen(white, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(bx, by), QPointF(bx + sx * 7, by - 4));
  p.drawLine(QPointF(bx + sx * 1, by + 6), QPointF(bx + sx * 9, by + 6));
  p.drawLine(QPointF(bx, by + 12), QPointF(bx + sx * 7, by + 16));
}

// Draws one hint card and stores it under entry + ".bmp". The first of lines is the large
// headline, so the list must not be empty; the others follow as body text, and note goes to the
// bottom edge.
void AddHint(Members& m, const std::string& entry, bool left, const QStringList& lines, const QString& note) {
  // Black adds nothing when the hint is laid over the shaded board, so only the white shows.
  QImage img = NewRgb(kHint, kHint);
  QPainter* p = BeginPaint(img);
  const QColor white(255, 255, 255);
  p->setPen(QPen(white, 1.2));
  p->setBrush(Qt::NoBrush);
  p->drawRoundedRect(QRectF(2.5, 2.5, kHint - 5, kHint - 5), 9, 9);
  DrawMouse(*p, 72, 14, left);
  DrawCentredText(*p, Font("sans-bold", 15), lines.first(), 72, 80, white);
  QFont body = Font("sans-bold", 11);
  for (int i = 1; i < lines.size(); ++i) {
    // Stops the whole tool with exit status 1 if a body line is wider than its box, so an overlong
    // text is noticed when the pack is built and not later on screen.
    if (QFontMetricsF(body).horizontalAdvance(lines[i]) > kHint - 12) {
      std::fprintf(stderr, "packgen: hint line too wide: %s\n", lines[i].toUtf8().constData());
      std::exit(1);
    }
    p->setFont(body);
    p->setPen(white);
    // Body lines are 14 pixels apart: lines[1] starts at y = 90 and lines[2] at 104. More lines
    // would run toward the note at kHint - 22.
    p->drawText(QRectF(6, 90 + (i - 1) * 14, kHint - 12, 14), Qt::AlignCenter, lines[i]);
  }
  if (!note.isEmpty()) {
    p->setFont(Font("sans", 9));
    p->drawText(QRectF(6, kHint - 22, kHint - 12, 13), Qt::AlignCenter, note);
  }
  EndPaint(p);
  m[entry + ".bmp"] = BitmapBytes(img);
}

}  // namespace

// The one entry point for the pictures. Each step adds its own entries to m and reads none of the
// others, so their order is free. Only the title screen uses start, the pieces' opening positions.
void AddPictures(Members& m, const std::vector<Placed>& start) {
  AddPieces(m);
  AddBoard(m);
  AddHistory(m);
  AddIndicator(m);
  AddTitle(m, start);
  AddVictory(m);
  AddFlags(m);
  AddWords(m);
  AddHint(m, "hintpiece", true, {"Left-click", "one of your glowing", "pieces to pick it up."},
          "Then choose its target.");
  AddHint(m, "hintmove", true, {"Left-click", "a glowing square", "to move it there."},
          "Click elsewhere to drop it.");
  AddHint(m, "hintconfirm", false, {"Right-click", "the marked target", "to make the move."},
          "Left-click to choose again.");
}

}  // namespace packgen
