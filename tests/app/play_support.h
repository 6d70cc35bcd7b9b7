#pragma once
// Pictures for the board-view tests: a real 600 x 600 viewport and small made-up sheets in
// which every tile and sprite is one flat colour, so a sampled pixel tells which was drawn.
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/appstate.h"
#include "engine/gdi/gdi.h"
#include "engine/gdi/picturebox.h"

namespace playtest {

// Colour of tile column `c` (pixel offset 0, 35, ... 385) in row `r` of the history sheet.
inline QRgb TileColour(int c, int r) { return qRgb(10 + (c / 35) * 20, 40 * r, 200); }
// Colour of the sprite of piece kind `k` and team `t`.
inline QRgb SpriteColour(int k, int t) { return qRgb(30 * k, 50 * t, 90); }
// Colour of the word of team `t` and of flag frame `f` of team `t`.
inline QRgb WordColour(int t) { return qRgb(60 * t, 11, 12); }
inline QRgb FlagColour(int f, int t) { return qRgb(13, 40 * f + 10, 50 * t); }
inline const QRgb kBoardColour = qRgb(90, 90, 90);
inline const QRgb kVictoryColour = qRgb(5, 6, 7);

inline int MakePic(int w, int h, QRgb fill) {
  int n = NewPicNum();
  CreateWorkspace(n, w, h);
  PicImage(n)->fill(fill);
  return n;
}

inline void FillCell(int pic, int x, int y, int w, int h, QRgb colour) {
  QPainter p(PicImage(pic));
  p.fillRect(x, y, w, h, QColor::fromRgb(colour));
}

// Sets up the viewport and every picture slot the board view draws with. Masks are black
// (the whole cell shows).
struct BoardPictures {
  std::unique_ptr<PictureBox> box = std::make_unique<PictureBox>();

  BoardPictures() {
    box->resize(600, 600);
    MainViewport = NewViewport(box.get(), 600, 600);
    PicGameBoard = MakePic(600, 600, kBoardColour);
    PicBoardBuffer = MakePic(600, 600, qRgb(0, 0, 0));
    PicGamePieces = MakePic(210, 120, qRgb(0, 0, 0));
    for (int k = 1; k <= 7; ++k)
      for (int t = 1; t <= 4; ++t) FillCell(PicGamePieces, (k - 1) * 30, (t - 1) * 30, 30, 30, SpriteColour(k, t));
    PicPieceMask = MakePic(30, 30, qRgb(0, 0, 0));
    PicSquareBase = MakePic(35, 35, qRgb(255, 255, 255));
    PicSquareBuffer = MakePic(35, 35, qRgb(0, 0, 0));
    PicSquareMask = MakePic(35, 35, qRgb(0, 0, 0));
    PicVictory = MakePic(600, 600, kVictoryColour);
    PicFlags = MakePic(600, 285, qRgb(0, 0, 0));
    for (int f = 0; f < 4; ++f)
      for (int t = 1; t <= 4; ++t) FillCell(PicFlags, 150 * f, 57 * t, 150, 57, FlagColour(f, t));
    PicNewVicWord = MakePic(270, 475, qRgb(0, 0, 0));
    for (int t = 1; t <= 4; ++t) FillCell(PicNewVicWord, 0, 95 * t, 270, 95, WordColour(t));
    PicHistory = MakePic(420, 210, qRgb(0, 0, 0));
    for (int c = 0; c < 420; c += 35)
      for (int r = 1; r <= 5; ++r) FillCell(PicHistory, c, 35 * r, 35, 35, TileColour(c, r));
    PicHintPiece = MakePic(144, 144, qRgb(1, 2, 3));
    PicHintMove = MakePic(144, 144, qRgb(4, 5, 6));
    PicHintConfirm = MakePic(144, 144, qRgb(7, 8, 9));
    PicHintShade = MakePic(144, 144, qRgb(127, 127, 127));
    StrobeSquares = NewStrobeNum();
    SetStrobe(StrobeSquares, 0, 64, 0, 255, 255, 0, 2, 1.0, 0.0, 0);
    UpdateStrobes();
    FillDungeonTables();
    LabelFont = StdFont{};
    LabelFont.Name = "DejaVu Sans";
    LabelFont.Size = 8;
    LabelFont.Bold = true;
  }
  ~BoardPictures() { StopGDIEngine(); }

  static QRgb Back(int x, int y) { return PicImage(ViewportPic(MainViewport))->pixel(x, y) | 0xFF000000u; }
  static void ClearBack(QRgb c = qRgb(0, 0, 0)) { PicImage(ViewportPic(MainViewport))->fill(c); }
};

}  // namespace playtest
