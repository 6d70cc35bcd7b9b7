#include "engine/gdi/gdi.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <cstdio>
#include <limits>

#include "engine/games/games.h"
#include "engine/gdi/picturebox.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "platform/screen.h"

int PicCount = 0;
std::vector<PicSlot> Pics;
int ViewportCount = 0;
GrowList<int> ViewportPic;
GrowList<DirtyExtent> ViewportDirty;
FrameMeter FPSMeter;
bool ShowFPS = false;
int FPSViewport = 0;
int FPSX = 0, FPSY = 0;
std::uint32_t FPSColor = 0;

namespace {
// The pictures themselves, parallel to Pics, and the picture boxes, parallel to ViewportPic.
std::vector<QImage> g_images;
std::vector<QPointer<PictureBox>> g_boxes(1);
std::int32_t g_lastHandle = 0;

// Larger pictures than this are a size that cannot be had.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

void Detail(const std::string& line) {
  if (LogLevel > 1) WriteLog(EngineLog, line, true);
}
void Banner(const std::string& line) {
  if (LogLevel > 0) WriteLog(EngineLog, line, true);
}

PicSlot& Slot(int n) {
  if (n < 0 || n >= PicCount || static_cast<std::size_t>(n) >= Pics.size()) Raise(ErrSubscript);
  return Pics[static_cast<std::size_t>(n)];
}
QImage& Image(int n) {
  Slot(n);
  return g_images[static_cast<std::size_t>(n)];
}
bool Drawable(int n) { return Slot(n).Loaded && !Image(n).isNull(); }

std::int32_t Sum32(long long a, long long b) {
  long long s = a + b;
  if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
    Raise(ErrOverflow);
  return static_cast<std::int32_t>(s);
}

void Widen(int dstPic, int x, int y, int w, int h) {
  int v = Slot(dstPic).Viewport;
  if (v < 0) return;
  std::int32_t right = Sum32(x, w), bottom = Sum32(y, h);
  DirtyExtent& d = ViewportDirty(v);
  if (x < d.Left) d.Left = x;
  if (y < d.Top) d.Top = y;
  if (right > d.Right) d.Right = right;
  if (bottom > d.Bottom) d.Bottom = bottom;
}

QRgb ToQRgb(std::uint32_t colour) { return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// The three-operand raster operation on 32-bit pixels, bit by bit. The pattern is the
// white brush every picture holds between fills.
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t s, std::uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    default: break;
  }
  const std::uint32_t p = 0xFFFFFFFFu;
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst with the raster operation,
// clipped to both pictures; overlapping copies within one picture behave as if through a buffer.
void Transfer(const QImage& src, int sx, int sy, int w, int h, QImage& dst, int dx, int dy, std::int32_t rop) {
  long long i0 = std::max({0LL, -static_cast<long long>(sx), -static_cast<long long>(dx)});
  long long j0 = std::max({0LL, -static_cast<long long>(sy), -static_cast<long long>(dy)});
  long long i1 = std::min({static_cast<long long>(w), static_cast<long long>(src.width()) - sx,
                           static_cast<long long>(dst.width()) - dx});
  long long j1 = std::min({static_cast<long long>(h), static_cast<long long>(src.height()) - sy,
                           static_cast<long long>(dst.height()) - dy});
  if (i0 >= i1 || j0 >= j1) return;
  const std::uint8_t code = static_cast<std::uint8_t>((static_cast<std::uint32_t>(rop) >> 16) & 0xFF);
  const int cw = static_cast<int>(i1 - i0), ch = static_cast<int>(j1 - j0);
  // Only a copy within one picture needs the block taken out first.
  const bool same = &src == &dst;
  const QImage block = same ? src.copy(static_cast<int>(sx + i0), static_cast<int>(sy + j0), cw, ch) : QImage();
  const QImage& from = same ? block : src;
  const long long fx = same ? 0 : sx + i0, fy = same ? 0 : sy + j0;
  for (int j = 0; j < ch; ++j) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(from.constScanLine(static_cast<int>(fy + j))) + fx;
    auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(static_cast<int>(dy + j0 + j))) + (dx + i0);
    switch (code) {  // the common operations get their own tight loops
      case 0xCC: for (int i = 0; i < cw; ++i) d[i] = s[i] | 0xFF000000u; break;
      case 0x88: for (int i = 0; i < cw; ++i) d[i] = (s[i] & d[i]) | 0xFF000000u; break;
      case 0xEE: for (int i = 0; i < cw; ++i) d[i] = s[i] | d[i] | 0xFF000000u; break;
      default: for (int i = 0; i < cw; ++i) d[i] = Rop3(code, s[i], d[i]) | 0xFF000000u; break;
    }
  }
}

std::string Handles(const PicSlot& s) {
  return "     DC=" + std::to_string(s.hDC) + ", hBITMAP=" + std::to_string(s.hBitmap);
}

PictureBox* ReferenceBox() {
  return (ViewportCount >= 1 && g_boxes.size() > 1) ? g_boxes[1].data() : nullptr;
}

QFont ToQFont(const StdFont& f) {
  QFont q = plat::Face(plat::ToQ(f.Name), f.Size > 0 ? f.Size : 8.25, f.Bold, f.Italic);
  int weight = f.Weight ? f.Weight : (f.Bold ? 700 : 400);
  q.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  q.setUnderline(f.Underline);
  q.setStrikeOut(f.Strikethrough);
  return q;
}
}  // namespace

int NewPicNum() {
  ++PicCount;
  Pics.resize(static_cast<std::size_t>(PicCount));
  g_images.resize(static_cast<std::size_t>(PicCount));
  Detail("Handed out new PicNum: " + std::to_string(PicCount - 1));
  return PicCount - 1;
}

int NewViewport(PictureBox* Box, int Width, int Height) {
  std::string name = Box ? plat::FromQ(Box->objectName()) : std::string();
  Banner(">> New Viewport Initialized: " + name + " <<");
  Banner("     Backbuffer set to " + std::to_string(Width) + "x" + std::to_string(Height));
  ++ViewportCount;
  ViewportPic.ReDimPreserve(ViewportCount);
  ViewportDirty.ReDimPreserve(ViewportCount);
  g_boxes.resize(static_cast<std::size_t>(ViewportCount) + 1);
  g_boxes[static_cast<std::size_t>(ViewportCount)] = Box;
  int pic = NewPicNum();
  ViewportPic(ViewportCount) = pic;
  CreateWorkspace(pic, Width, Height);
  Slot(pic).Viewport = ViewportCount;
  ViewportDirty(ViewportCount) = {0, Width, 0, Height};
  return ViewportCount;
}

void ClearPic(int PicNum) {
  PicSlot& s = Slot(PicNum);
  if (s.OwnsGDI) g_images[static_cast<std::size_t>(PicNum)] = QImage();
  s.hBitmap = 0;
  s.hDC = 0;
  s.Loaded = false;
  Detail("Cleared PicNum: " + std::to_string(PicNum));
}

void LoadPic(int PicNum, const std::string& FileName) {
  Detail("Loading Pic #" + std::to_string(PicNum) + " from file: " + FileName);
  if (Slot(PicNum).Loaded) ClearPic(PicNum);
  const QString qname = QFile::decodeName(QByteArray::fromStdString(FileName));
  if (!plat::FileExists(FileName)) Raise(ErrFileNotFound, "File not found: " + FileName);
  QImage picture;
  {
    QImageReader reader(qname);
    reader.setDecideFormatFromContent(true);
    picture = reader.read();
  }
  if (picture.isNull()) Raise(ErrInvalidPicture, "Invalid picture: " + FileName);

  // Pictures in other formats go through a bitmap file in the program folder.
  std::string chosen = FileName;
  const bool converted = FileName.find(".bmp") == std::string::npos;
  if (converted) {
    chosen = AppPath + "temp.bmp";
    if (!picture.convertToFormat(QImage::Format_RGB32).save(QFile::decodeName(QByteArray::fromStdString(chosen)), "BMP")) {
      plat::DeleteFileIfExists(chosen);
      Raise(ErrPathAccess, "Path/File access error: " + chosen);
    }
    Detail("     converted to BMP format");
  }
  picture = QImage();

  // The file read as a bitmap must be one, whatever the picture loader made of it.
  QImage bitmap;
  {
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(chosen)), "bmp");
    reader.setDecideFormatFromContent(false);
    bitmap = reader.read();
  }
  if (bitmap.isNull()) {
    Banner("ERROR: Failure to get hBITMAP for file: " + FileName);
  } else {
    PicSlot& s = Slot(PicNum);
    g_images[static_cast<std::size_t>(PicNum)] = bitmap.convertToFormat(QImage::Format_RGB32);
    s.hDC = ++g_lastHandle;
    s.hBitmap = ++g_lastHandle;
    s.Width = bitmap.width();
    s.Height = bitmap.height();
    s.Loaded = true;
    s.OwnsGDI = true;
    Detail(Handles(s));
  }
  if (converted) plat::DeleteFileIfExists(chosen);
}

void CreateWorkspace(int PicNum, int Width, int Height) {
  Detail("Creating Workspace for Pic #" + std::to_string(PicNum) + ": " + std::to_string(Width) + "x" +
         std::to_string(Height));
  if (Slot(PicNum).Loaded) ClearPic(PicNum);
  QImage bitmap;
  if (Width > 0 && Height > 0 && static_cast<long long>(Width) * Height <= kMaxPixels)
    bitmap = QImage(Width, Height, QImage::Format_RGB32);
  if (bitmap.isNull()) {
    Banner("ERROR: Failure to get hBITMAP for workspace");
    return;
  }
  bitmap.fill(Qt::black);
  PicSlot& s = Slot(PicNum);
  g_images[static_cast<std::size_t>(PicNum)] = bitmap;
  s.hDC = ++g_lastHandle;
  s.hBitmap = ++g_lastHandle;
  s.Width = Width;
  s.Height = Height;
  s.Loaded = true;
  s.OwnsGDI = true;
  Detail(Handles(s));
}

int GetPicWidth(int PicNum) {
  if (PicNum < 0 || PicNum > PicCount - 1) return -1;
  return Slot(PicNum).Width;
}

int GetPicHeight(int PicNum) {
  if (PicNum < 0 || PicNum > PicCount - 1) return -1;
  return Slot(PicNum).Height;
}

void StopGDIEngine() {
  for (int n = PicCount - 1; n >= 0; --n) ClearPic(n);
  for (int v = ViewportCount; v >= 1; --v) g_boxes[static_cast<std::size_t>(v)] = nullptr;
  // The tables are emptied with their counts, so no old number reaches a missing entry.
  Pics.clear();
  g_images.clear();
  PicCount = 0;
  g_boxes.assign(1, nullptr);
  ViewportPic.Reset();
  ViewportDirty.Reset();
  ViewportCount = 0;
  Strobes.clear();
  StrobeCount = 0;
  g_lastHandle = 0;
  Banner(">> CorvaneGDI Graphics Engine Shutdown <<");
}

void BlitPic(int SrcPic, int SrcX, int SrcY, int Width, int Height, int DstPic, int DstX, int DstY,
             std::int32_t RasterOp) {
  if (Drawable(SrcPic) && Drawable(DstPic))
    Transfer(Image(SrcPic), SrcX, SrcY, Width, Height, Image(DstPic), DstX, DstY, RasterOp);
  Widen(DstPic, DstX, DstY, Width, Height);
}

void BlitMasked(int SpritePic, int SpriteX, int SpriteY, int Width, int Height, int MaskPic, int MaskX,
                int MaskY, int DstPic, int DstX, int DstY) {
  if (Drawable(MaskPic) && Drawable(DstPic))
    Transfer(Image(MaskPic), MaskX, MaskY, Width, Height, Image(DstPic), DstX, DstY, SRCAND);
  if (Drawable(SpritePic) && Drawable(DstPic))
    Transfer(Image(SpritePic), SpriteX, SpriteY, Width, Height, Image(DstPic), DstX, DstY, SRCPAINT);
  Widen(DstPic, DstX, DstY, Width, Height);
}

void FillPic(int PicNum, std::uint32_t Colour) {
  PicSlot& s = Slot(PicNum);
  if (Drawable(PicNum)) Image(PicNum).fill(ToQRgb(Colour));
  if (s.Viewport >= 0) ViewportDirty(s.Viewport) = {0, s.Width, 0, s.Height};
}

namespace {
// The drawn font keeps Font's height but takes the width of a "T" as its average character
// width, so the text can come out narrower or wider than Font lays it out.
QFont DrawnFont(const QFont& font, const QFontMetrics& fm) {
  QFont drawn = font;
  const int w = fm.horizontalAdvance(QStringLiteral("T"));
  const int avg = fm.averageCharWidth();
  if (avg > 0 && w > 0) drawn.setStretch(std::clamp((100 * w + avg / 2) / avg, 1, 4000));
  return drawn;
}

QFontMetrics MetricsOf(const QFont& font) {
  PictureBox* box = ReferenceBox();
  return box ? QFontMetrics(font, box) : QFontMetrics(font);
}
}  // namespace

int DrawnTextWidth(const StdFont& Font, const std::string& Text) {
  const QFont font = ToQFont(Font);
  const QImage probe(1, 1, QImage::Format_RGB32);
  return QFontMetrics(DrawnFont(font, MetricsOf(font)), &probe).horizontalAdvance(plat::ToQ(Text));
}

void DrawText(int PicNum, const StdFont& Font, std::uint32_t Colour, int X, int Y, const std::string& Text) {
  Slot(PicNum);
  const QFont font = ToQFont(Font);
  const QString text = plat::ToQ(Text);
  QFontMetrics fm = MetricsOf(font);
  const int th = fm.height(), tw = fm.horizontalAdvance(text);
  if (Drawable(PicNum)) {
    const QFont drawn = DrawnFont(font, fm);
    QImage& img = Image(PicNum);
    QPainter p(&img);
    p.setFont(drawn);
    p.setPen(QColor(ToQRgb(Colour)));
    p.drawText(X, Y + QFontMetrics(drawn, &img).ascent(), text);
  }
  Widen(PicNum, X, Y, tw, th);
}

void FlipViewport(int ViewportNum) {
  if (ViewportNum < 1 || ViewportNum > ViewportCount) Raise(ErrSubscript);
  if (ViewportNum == FPSViewport && ShowFPS) DrawFPS();
  const int pic = ViewportPic(ViewportNum);
  const PicSlot& s = Slot(pic);
  PictureBox* box = g_boxes[static_cast<std::size_t>(ViewportNum)].data();
  const int bw = box ? box->width() : 0, bh = box ? box->height() : 0;
  DirtyExtent& d = ViewportDirty(ViewportNum);
  if (bw == s.Width && bh == s.Height) {
    const int w = Sum32(Sum32(d.Right, -static_cast<long long>(d.Left)), 1);
    const int h = Sum32(Sum32(d.Bottom, -static_cast<long long>(d.Top)), 1);
    if (box && Drawable(pic)) {
      Transfer(Image(pic), d.Left, d.Top, w, h, box->Surface(), d.Left, d.Top, SRCCOPY);
      box->SetLastPresented(QRect(d.Left, d.Top, w, h));
    }
    d = DirtyExtent{};
  } else if (box && Drawable(pic) && bw > 0 && bh > 0) {
    QImage& surface = box->Surface();
    QPainter p(&surface);
    p.drawImage(QRect(0, 0, bw, bh), Image(pic));
    box->SetLastPresented(QRect(0, 0, bw, bh));
  }
  if (box) box->update();
}

float GetFPS(int IntervalMs) {
  FrameMeter& m = FPSMeter;
  ++m.Frames;
  if (m.LastTime == 0.0) {
    m.LastTime = GetEngineTime();
    m.FPS = -1.0f;
  }
  if (IntervalMs / 1000.0 < GetEngineTime() - m.LastTime) {
    m.FPS = static_cast<float>(m.Frames / (GetEngineTime() - m.LastTime));
    m.Frames = 0;
    m.LastTime = GetEngineTime();
  }
  return m.FPS;
}

void DrawFPS() {
  StdFont font;
  font.Name = "Arial";
  font.Size = 10;
  font.Bold = true;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(GetFPS(500)));
  DrawText(ViewportPic(FPSViewport), font, FPSColor, FPSX, FPSY, buf);
}

QImage* PicImage(int PicNum) { return Drawable(PicNum) ? &Image(PicNum) : nullptr; }
