/*
 * Supplies the drawing, text, noise and conversion steps from which the pack's pictures are built
 * and read back. A drawing starts on a transparent ARGB image, is cut into a hard mask by its
 * alpha, and is then flattened over a colour inside that mask. Finished images become BMP bytes
 * for the member map, and decoding looks them up there by entry name. Missing fonts or glyphs and
 * failed encoding end the run, while bad position records are skipped and undecodable pictures
 * come back null.
 */
#include "art.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QRawFont>

#include <cstdio>
#include <cstdlib>

namespace packgen {
namespace {
struct FaceFile {
  const char* face;
  const char* file;
};
const FaceFile kFaces[] = {
    {"sans", "DejaVuSans.ttf"},
    {"sans-bold", "DejaVuSans-Bold.ttf"},
    {"sans-condensed-bold", "DejaVuSansCondensed-Bold.ttf"},
    {"serif", "DejaVuSerif.ttf"},
    {"serif-bold", "DejaVuSerif-Bold.ttf"},
};
const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "packgen: %s\n", why.c_str());
  std::exit(1);
}
}  // namespace

// Loads each face's file once and caches the family name Qt reports, so later calls only build a
// QFont. Needs a live QGuiApplication. Weight and stretch are read from the face name, so a new
// bold or condensed face must have that word in its name.
QFont Font(const char* face, int pixelSize) {
  static std::map<std::string, QString> families;
  auto it = families.find(face);
  if (it == families.end()) {
    const char* file = nullptr;
    for (const auto& f : kFaces)
      if (std::string(f.face) == face) file = f.file;
    if (!file) Fail(std::string("unknown face ") + face);
    int id = QFontDatabase::addApplicationFont(QString(kFontFolder) + file);
    if (id < 0) Fail(std::string("cannot load font ") + kFontFolder + file + " (install fonts-dejavu-core)");
    QStringList fams = QFontDatabase::applicationFontFamilies(id);
    if (fams.isEmpty()) Fail(std::string("no family in ") + file);
    it = families.emplace(face, fams.first()).first;
  }
  QFont f(it->second);
  f.setPixelSize(pixelSize);
  std::string fs = face;
  f.setBold(fs.find("bold") != std::string::npos);
  f.setStretch(fs.find("condensed") != std::string::npos ? QFont::SemiCondensed : QFont::Unstretched);
  f.setHintingPreference(QFont::PreferNoHinting);
  // Without merging Qt borrows no glyphs from other fonts, which is why RequireGlyph has to catch
  // missing characters.
  f.setStyleStrategy(QFont::NoFontMerging);
  return f;
}

void RequireGlyph(const QFont& font, char32_t ch) {
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || !raw.supportsCharacter(static_cast<uint>(ch))) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "font %s lacks U+%04X", font.family().toUtf8().constData(),
                  static_cast<unsigned>(ch));
    Fail(buf);
  }
}

QImage NewArgb(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so the fill is required.
  img.fill(Qt::transparent);
  return img;
}

QImage NewRgb(int w, int h, QRgb fill) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

// `img` must outlive the painter, which draws straight into it until EndPaint.
QPainter* BeginPaint(QImage& img) {
  auto* p = new QPainter(&img);
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setRenderHint(QPainter::TextAntialiasing, true);
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  return p;
}

void EndPaint(QPainter* p) {
  p->end();
  delete p;
}

QImage MaskFromCoverage(const QImage& argb) {
  QImage a = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage mask = NewRgb(a.width(), a.height(), qRgb(255, 255, 255));
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    QRgb* d = reinterpret_cast<QRgb*>(mask.scanLine(y));
    // Alpha 127 stays white, 128 turns black; there are no grey edges.
    for (int x = 0; x < a.width(); ++x)
      if (qAlpha(s[x]) >= 128) d[x] = qRgb(0, 0, 0);
  }
  return mask;
}

// `mask` must be a 32-bit image at least as large as `argb`; its size is not checked.
QImage Flatten(const QImage& argb, const QImage& mask, QRgb under) {
  QImage a = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = NewRgb(a.width(), a.height());
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((m[x] & 0xFFFFFF) != 0) continue;  // outside: stays black
      int al = qAlpha(s[x]);
      // The source is premultiplied, so its colour is added unscaled and only `under` is weighted.
      // Red 100 at alpha 128 over red 200 gives 100 + 200 * 127 / 255 = 199.
      int r = qRed(s[x]) + qRed(under) * (255 - al) / 255;
      int g = qGreen(s[x]) + qGreen(under) * (255 - al) / 255;
      int b = qBlue(s[x]) + qBlue(under) * (255 - al) / 255;
      d[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    }
  }
  return out;
}

void Place(QImage& dst, const QImage& src, int x, int y) {
  QPainter p(&dst);
  // Source mode replaces the target pixels instead of blending with them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(x, y, src);
}

QRectF InkRect(const QFont& f, const QString& text) {
  QPainterPath path;
  path.addText(0, 0, f, text);
  return path.boundingRect();
}

void DrawCentredText(QPainter& p, const QFont& f, const QString& text, double cx, double cy,
                     const QBrush& fill, const QColor& outline, double outlineWidth) {
  QPainterPath path;
  path.addText(0, 0, f, text);
  QRectF r = path.boundingRect();
  // Moves the ink's centre, not the baseline, to (cx, cy): ink from y = -10 to 0 with cy = 50
  // shifts by 55 and spans 45 to 55.
  path.translate(cx - r.center().x(), cy - r.center().y());
  if (outline.isValid() && outlineWidth > 0) {
    // A stroke straddles the path, so the pen is twice the wanted width; the fill must come
    // afterwards to cover the inner half.
    QPen pen(outline, outlineWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path, pen);
  }
  p.fillPath(path, fill);
}

// Unsigned arithmetic wraps by definition, so negative or large coordinates are fine. The low 24
// bits divided by 2^24 stay below 1.
double Hash01(int x, int y, int salt) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
               static_cast<unsigned>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0x1000000);
}

// The first letter of the quoted code gives the team, the last the kind, each by its place in its
// string: "WP",5,13 becomes team 1, kind 1 at (5, 13), and "KB" is team 3, kind 3. Records keep
// their file order.
std::vector<Placed> ParseStartPosition(const std::string& text) {
  std::vector<Placed> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    auto q1 = line.find('"');
    // Passes npos on when there is no first quote; npos + 1 would wrap to 0 and search from the
    // start.
    auto q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    // An empty code is dropped here because front() and back() below need a character.
    if (q2 == std::string::npos || q2 == q1 + 1) continue;
    std::string code = line.substr(q1 + 1, q2 - q1 - 1);
    int x = -1, y = -1;
    if (std::sscanf(line.c_str() + q2 + 1, ",%d,%d", &x, &y) != 2 || x < 0 || x > 16 || y < 0 || y > 16) continue;
    const std::string teams = "WBKR", kinds = "PCBRNQK";
    auto t = teams.find(code.front()), k = kinds.find(code.back());
    if (t == std::string::npos || k == std::string::npos) continue;
    out.push_back({int(t) + 1, int(k) + 1, x, y});
  }
  return out;
}

std::string BitmapBytes(const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  // A plain bitmap: the program reads every picture at each start, and one that need not be
  // inflated and unfiltered is read in a fraction of the time.
  if (!rgb.save(&buf, "BMP")) Fail("cannot encode bitmap");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A missing entry or unreadable bytes give a null image, which callers must test with isNull().
QImage DecodePicture(const Members& m, const std::string& entry) {
  auto it = m.find(entry + ".bmp");
  if (it == m.end()) return QImage();
  QImage img;
  img.loadFromData(reinterpret_cast<const uchar*>(it->second.data()), static_cast<int>(it->second.size()), "BMP");
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace packgen
