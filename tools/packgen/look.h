#pragma once
// The colours of the four teams and of the board, shared by every picture.
#include <QColor>

namespace packgen {

struct TeamLook {
  const char* name;   // "WHITE", ...
  QColor piece;       // body of a piece token
  QColor pieceLight;  // highlight of the token
  QColor pieceDark;   // shadow side of the token
  QColor ink;         // glyph on the token
  QColor inkEdge;     // outline of the glyph
  QColor ring;        // inner ring of the token
  QColor marker;      // move markers and arrows
  QColor markerEdge;  // their outline
  QColor keepLight, keepDark;  // keep squares (light, dark)
  QColor moatLight, moatDark;  // moat squares
};

// Index 1 White, 2 Blue, 3 Black, 4 Red; 0 is the neutral look of the move under way.
const TeamLook& Team(int t);

inline QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}
inline QColor Shade(const QColor& c, double f) {  // f > 1 lightens toward white, < 1 darkens
  return f >= 1 ? Mix(c, QColor(255, 255, 255), f - 1) : Mix(QColor(0, 0, 0), c, f);
}

// Battlefield squares; a square is dark when X + Y is even (the dark bishops' squares).
// Every channel stays at 128 or above: the hint shade cuts the top bit of each channel
// (an AND with grey 127), which then darkens these colours evenly instead of tinting them.
const QColor kFieldLight(242, 226, 194);
const QColor kFieldDark(192, 158, 128);

}  // namespace packgen
