#pragma once
// Shared drawing helpers of the resource pack generator: fonts from the DejaVu files,
// the cut of an antialiased drawing into a strictly black-and-white mask and a picture
// that is pure black outside it, and the members the pack is made of.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace packgen {

// Member name ("gameboard.png") -> bytes.
using Members = std::map<std::string, std::string>;

// A picture that the board view copies through a mask, with the cell size the drawing uses.
struct MaskedSet {
  std::string picture;  // entry drawn with SRCPAINT
  std::string mask;     // entry drawn with SRCAND
};

// Fonts: "sans", "sans-bold", "serif", "serif-bold", "sans-condensed-bold". Loaded from the
// font files so the output does not depend on the font configuration.
QFont Font(const char* face, int pixelSize);
// Fails the run when the font cannot draw the character.
void RequireGlyph(const QFont& font, char32_t ch);

QImage NewArgb(int w, int h);  // transparent
QImage NewRgb(int w, int h, QRgb fill = qRgb(0, 0, 0));
QPainter* BeginPaint(QImage& img);  // antialiased painter; caller deletes (EndPaint)
void EndPaint(QPainter* p);

// Coverage of at least one half counts as inside: black in the mask, white outside.
QImage MaskFromCoverage(const QImage& argb);
// The drawing laid over `under` where the mask is black, pure black where it is white.
QImage Flatten(const QImage& argb, const QImage& mask, QRgb under);

// Copies src into dst at (x, y) (both RGB32).
void Place(QImage& dst, const QImage& src, int x, int y);

// Text centred on (cx, cy) by its ink, filled and optionally outlined.
void DrawCentredText(QPainter& p, const QFont& f, const QString& text, double cx, double cy,
                     const QBrush& fill, const QColor& outline = QColor(), double outlineWidth = 0);
QRectF InkRect(const QFont& f, const QString& text);

// Deterministic noise in [0, 1) from integer coordinates.
double Hash01(int x, int y, int salt);

std::string BitmapBytes(const QImage& img);

// One piece of the starting position: team 1..4, kind 1..7, square (x, y).
struct Placed {
  int team, kind, x, y;
};
// Reads the starting-position records ("WP",5,13); lines that do not parse are skipped.
std::vector<Placed> ParseStartPosition(const std::string& text);

// The pictures and sounds of the pack; each adds its members. The title shows the start.
void AddPictures(Members& m, const std::vector<Placed>& start);
void AddSounds(Members& m);
// Checks every picture member; returns the list of violations (empty when all is well).
std::vector<std::string> CheckPictures(const Members& m);
std::vector<std::string> CheckSounds(const Members& m);
// Writes a few composite views (board with the start position, overlays, victory) for people.
bool WritePreviews(const Members& m, const std::string& startPosition, const std::string& folder);

QImage DecodePicture(const Members& m, const std::string& entry);

}  // namespace packgen
