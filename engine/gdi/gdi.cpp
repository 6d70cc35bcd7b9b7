#include "engine/gdi/gdi.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/games/games.h"
#include "engine/gdi/bitmapfile.h"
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

// What spares the window work that changes nothing it shows. Parallel to Pics: how often each
// picture was written, and the copies made into it since anything else wrote it. Parallel to
// ViewportPic: the parts of each back buffer rewritten since it was last shown, and the state
// of the box's surface then (a surface written since, or made anew, is shown whole).
//
// A plain copy, AND or OR sets each bit of a pixel to a constant or keeps it, so any run of
// them into one picture, made again straight after with the same sources, leaves every pixel
// as it was. Such a repeat is held back while it follows the run it repeats, and made after
// all as soon as it stops doing so or anything else reads or writes a picture.
struct CopyOp {
  int Src = -1;
  int SX = 0, SY = 0, W = 0, H = 0, DX = 0, DY = 0;
  std::uint8_t Code = 0;
  std::uint64_t SrcWrites = 0;
  bool operator==(const CopyOp&) const = default;
};
struct CopyRuns {
  std::vector<CopyOp> Made;  // in order, since the picture was last otherwise written
  std::vector<CopyOp> Held;  // a repeat of a run of Made, not yet made
  std::size_t Next = 0;      // the entry of Made the held repeat goes on with
};
constexpr std::size_t kRunLimit = 64;
std::vector<std::uint64_t> g_writes;
std::vector<CopyRuns> g_runs;
int g_holding = -1;  // the one picture with a held repeat, or -1
// A few rectangles each rather than their bounding one, so squares spread over a board are
// compared and repainted on their own; past kDamageLimit the closest two are joined.
constexpr std::size_t kDamageLimit = 24;
std::vector<std::vector<QRect>> g_rewritten(1);
std::vector<qint64> g_shownKey(1);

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

long long Area(const QRect& r) { return static_cast<long long>(r.width()) * r.height(); }

// Adds `r` to a list of rewritten rectangles: what it covers or what covers it goes into one,
// and so do two that together cover no more than apart (squares side by side).
void AddDamage(std::vector<QRect>& list, QRect r) {
  if (r.isEmpty()) return;
  for (std::size_t i = 0; i < list.size();) {
    const QRect both = list[i] | r;
    if (list[i].contains(r)) return;
    if (Area(both) <= Area(list[i]) + Area(r)) {
      r = both;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;  // the joined one may now take in others
      continue;
    }
    ++i;
  }
  while (list.size() >= kDamageLimit) {  // the pair that grows least is joined
    std::size_t best = 0;
    long long growth = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const long long g = Area(list[i] | r) - Area(list[i]);
      if (g < growth) growth = g, best = i;
    }
    r |= list[best];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
    for (std::size_t i = 0; i < list.size();) {
      if (r.contains(list[i])) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      else ++i;
    }
  }
  list.push_back(r);
}

void Damaged(int n, const QRect& r) {
  const auto i = static_cast<std::size_t>(n);
  const int v = Pics[i].Viewport;
  if (v >= 0 && static_cast<std::size_t>(v) < g_rewritten.size())
    AddDamage(g_rewritten[static_cast<std::size_t>(v)], r & QRect(0, 0, Pics[i].Width, Pics[i].Height));
}
// The slot's pixels were written within `r` (in its own coordinates).
void Wrote(int n, const QRect& r) {
  ++g_writes[static_cast<std::size_t>(n)];
  Damaged(n, r);
}
// A copy was made into the slot; only `bands` of it changed.
void Rewrote(int n, const std::vector<QRect>& bands) {
  ++g_writes[static_cast<std::size_t>(n)];
  for (const QRect& b : bands) Damaged(n, b);
}
QRect Whole(int n) {
  const PicSlot& s = Pics[static_cast<std::size_t>(n)];
  return QRect(0, 0, s.Width, s.Height);
}

bool Transfer(const QImage& src, int sx, int sy, int w, int h, QImage& dst, int dx, int dy, std::int32_t rop,
              std::vector<QRect>& changed);
QImage& Image(int n);
std::vector<QRect> g_bands;  // the rows a transfer changed, for the one that just ran

void Make(int dst, const CopyOp& op) {
  if (Transfer(Image(op.Src), op.SX, op.SY, op.W, op.H, Image(dst), op.DX, op.DY,
               static_cast<std::int32_t>(static_cast<std::uint32_t>(op.Code) << 16), g_bands))
    Rewrote(dst, g_bands);
  auto& made = g_runs[static_cast<std::size_t>(dst)].Made;
  if (made.size() >= kRunLimit) made.erase(made.begin(), made.begin() + kRunLimit / 2);
  made.push_back(op);
}

// Whether two copies' target blocks share a pixel (unclipped, so a shared pixel may lie
// outside the picture: the answer errs towards yes).
bool SharePixels(const CopyOp& a, const CopyOp& b) {
  auto meet = [](long long p, long long n, long long q, long long m) {
    return n > 0 && m > 0 && p < q + m && q < p + n;
  };
  return meet(a.DX, a.W, b.DX, b.W) && meet(a.DY, a.H, b.DY, b.H);
}

// The held repeat is made after all: something else is about to read or write a picture.
void MakeHeld() {
  if (g_holding < 0) return;
  const int dst = g_holding;
  g_holding = -1;
  CopyRuns& runs = g_runs[static_cast<std::size_t>(dst)];
  // A run of these copies made again onto its own result changes nothing (per pixel it is
  // (x & a) | b, which gives the same the second time), so the repeat matters only where a
  // copy made after the run wrote too: a hint held over a board whose squares strobe elsewhere
  // is not copied again with each strobe.
  bool matters = false;
  for (std::size_t j = runs.Next; j < runs.Made.size() && !matters; ++j)
    for (const CopyOp& op : runs.Held) matters = matters || SharePixels(op, runs.Made[j]);
  if (!matters) {
    runs.Held.clear();
    return;
  }
  static std::vector<CopyOp> held;  // swapped, so neither list gives up its room
  held.swap(runs.Held);
  runs.Held.clear();
  for (const CopyOp& op : held) Make(dst, op);
  held.clear();
}

// Any write but a copy: the picture's runs start again from here.
void Touched(int n, const QRect& r) {
  MakeHeld();
  Wrote(n, r);
  g_runs[static_cast<std::size_t>(n)].Made.clear();
}
void TouchedAll(int n) { Touched(n, Whole(n)); }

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
// Returns whether anything was copied; `changed` gets the runs of rows whose pixels it changed
// (each as wide as the block), so a copy that leaves a picture as it was changes nothing.
bool Transfer(const QImage& src, int sx, int sy, int w, int h, QImage& dst, int dx, int dy, std::int32_t rop,
              std::vector<QRect>& changed) {
  changed.clear();
  long long i0 = std::max({0LL, -static_cast<long long>(sx), -static_cast<long long>(dx)});
  long long j0 = std::max({0LL, -static_cast<long long>(sy), -static_cast<long long>(dy)});
  long long i1 = std::min({static_cast<long long>(w), static_cast<long long>(src.width()) - sx,
                           static_cast<long long>(dst.width()) - dx});
  long long j1 = std::min({static_cast<long long>(h), static_cast<long long>(src.height()) - sy,
                           static_cast<long long>(dst.height()) - dy});
  if (i0 >= i1 || j0 >= j1) return false;
  const std::uint8_t code = static_cast<std::uint8_t>((static_cast<std::uint32_t>(rop) >> 16) & 0xFF);
  const int cw = static_cast<int>(i1 - i0), ch = static_cast<int>(j1 - j0);
  // Only a copy within one picture needs the block taken out first.
  const bool same = &src == &dst;
  const QImage block = same ? src.copy(static_cast<int>(sx + i0), static_cast<int>(sy + j0), cw, ch) : QImage();
  const QImage& from = same ? block : src;
  const long long fx = same ? 0 : sx + i0, fy = same ? 0 : sy + j0;
  const int left = static_cast<int>(dx + i0), top = static_cast<int>(dy + j0);
  const qsizetype sstride = from.bytesPerLine(), dstride = dst.bytesPerLine();
  const uchar* const sbits = from.constBits() + sstride * fy + 4 * fx;
  uchar* const dbits = dst.bits() + dstride * top + 4LL * left;
  int run = -1;  // the first row of the current run of changed rows
  for (int j = 0; j < ch; ++j) {
    // Distinct pictures (or the block taken out), so the rows never overlap.
    const std::uint32_t* __restrict s = reinterpret_cast<const std::uint32_t*>(sbits + sstride * j);
    std::uint32_t* __restrict d = reinterpret_cast<std::uint32_t*>(dbits + dstride * j);
    std::uint32_t diff = 0;
    switch (code) {  // the common operations get their own tight loops
      case 0xCC:  // a row already as the source is left alone (its pixels' unused bytes too)
        if (std::memcmp(s, d, 4 * static_cast<std::size_t>(cw)) == 0) break;
        diff = 1;
        for (int i = 0; i < cw; ++i) d[i] = s[i] | 0xFF000000u;
        break;
      case 0x88:
        for (int i = 0; i < cw; ++i) {
          const std::uint32_t v = (s[i] & d[i]) | 0xFF000000u;
          diff |= v ^ d[i];
          d[i] = v;
        }
        break;
      case 0xEE:
        for (int i = 0; i < cw; ++i) {
          const std::uint32_t v = s[i] | d[i] | 0xFF000000u;
          diff |= v ^ d[i];
          d[i] = v;
        }
        break;
      default:
        for (int i = 0; i < cw; ++i) {
          const std::uint32_t v = Rop3(code, s[i], d[i]) | 0xFF000000u;
          diff |= v ^ d[i];
          d[i] = v;
        }
        break;
    }
    if (diff && run < 0) run = j;
    if (!diff && run >= 0) {
      changed.emplace_back(left, top + run, cw, j - run);
      run = -1;
    }
  }
  if (run >= 0) changed.emplace_back(left, top + run, cw, ch - run);
  return true;
}

// A block transfer between two slots.
void Copy(int srcPic, int sx, int sy, int w, int h, int dstPic, int dx, int dy, std::int32_t rop) {
  const auto code = static_cast<std::uint8_t>((static_cast<std::uint32_t>(rop) >> 16) & 0xFF);
  const auto di = static_cast<std::size_t>(dstPic);
  const CopyOp op{srcPic, sx, sy, w, h, dx, dy, code, g_writes[static_cast<std::size_t>(srcPic)]};
  CopyRuns& runs = g_runs[di];
  if (g_holding == dstPic && runs.Next < runs.Made.size() && runs.Made[runs.Next] == op) {
    runs.Held.push_back(op);
    // The whole end of the run made again: nothing changes, nothing is left to make.
    if (++runs.Next == runs.Made.size()) {
      runs.Held.clear();
      g_holding = -1;
    }
    return;
  }
  MakeHeld();
  const bool repeatable = (code == 0xCC || code == 0x88 || code == 0xEE) && srcPic != dstPic;
  if (!repeatable) {
    if (Transfer(Image(srcPic), sx, sy, w, h, Image(dstPic), dx, dy, rop, g_bands)) Rewrote(dstPic, g_bands);
    runs.Made.clear();
    return;
  }
  for (std::size_t j = runs.Made.size(); j-- > 0;) {
    if (!(runs.Made[j] == op)) continue;
    if (j + 1 < runs.Made.size()) {
      runs.Held.assign(1, op);
      runs.Next = j + 1;
      g_holding = dstPic;
    }
    return;  // the last copy made again changes nothing
  }
  Make(dstPic, op);
}

// Copies the pixels of `r` that differ from what `dst` holds; returns the rectangle that
// changed (empty when nothing did).
QRect CopyChanged(const QImage& src, QImage& dst, const QRect& r) {
  const QRect area = r & src.rect() & dst.rect();
  if (area.isEmpty()) return QRect();
  const int w = area.width();
  const std::size_t bytes = static_cast<std::size_t>(w) * 4;
  int top = -1, bottom = -1, left = area.right() + 1, right = area.left() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y)) + area.left();
    const auto* c = reinterpret_cast<const std::uint32_t*>(dst.constScanLine(y)) + area.left();
    if (std::memcmp(s, c, bytes) == 0) continue;
    int first = 0, last = w - 1;
    while (first < w && c[first] == (s[first] | 0xFF000000u)) ++first;
    if (first == w) continue;
    while (c[last] == (s[last] | 0xFF000000u)) --last;
    auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(y)) + area.left();
    for (int i = first; i <= last; ++i) d[i] = s[i] | 0xFF000000u;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, area.left() + first);
    right = std::max(right, area.left() + last);
  }
  return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

std::string Handles(const PicSlot& s) {
  return "     DC=" + std::to_string(s.hDC) + ", hBITMAP=" + std::to_string(s.hBitmap);
}

// Writes a 32-bit bitmap file of an RGB32 picture in one go: its rows, bottom row first, are
// the picture's own bytes (blue, green, red, unused), handed to the file without a copy.
bool SaveBitmap(const QImage& picture, const std::string& path) {
  const std::uint32_t w = static_cast<std::uint32_t>(picture.width()), h = static_cast<std::uint32_t>(picture.height());
  const std::uint64_t rowBytes = 4ULL * w, pixels = rowBytes * h;
  if (picture.format() != QImage::Format_RGB32 || w == 0 || h == 0 || 54 + pixels > 0x7FFFFFFFULL) return false;
  unsigned char head[54] = {'B', 'M'};
  auto put = [&](int at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) head[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
  };
  put(2, static_cast<std::uint32_t>(54 + pixels), 4);
  put(10, 54, 4);  // where the pixels start
  put(14, 40, 4);  // BITMAPINFOHEADER
  put(18, w, 4);
  put(22, h, 4);   // positive: bottom row first
  put(26, 1, 2);   // planes
  put(28, 32, 2);  // bits per pixel
  put(34, static_cast<std::uint32_t>(pixels), 4);
  put(38, 3780, 4);  // 96 dots per inch
  put(42, 3780, 4);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<iovec> parts;
  parts.reserve(h + 1);
  parts.push_back({head, sizeof head});
  for (std::uint32_t y = h; y-- > 0;)
    parts.push_back({const_cast<uchar*>(picture.constScanLine(static_cast<int>(y))), static_cast<std::size_t>(rowBytes)});
  bool ok = true;
  for (std::size_t at = 0; ok && at < parts.size();) {
    const int n = static_cast<int>(std::min<std::size_t>(parts.size() - at, IOV_MAX));
    ssize_t left = 0;
    for (int i = 0; i < n; ++i) left += static_cast<ssize_t>(parts[at + static_cast<std::size_t>(i)].iov_len);
    const ssize_t wrote = ::writev(fd, parts.data() + at, n);
    ok = wrote == left;  // a short write to a local file is a failure here
    at += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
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
  g_writes.resize(static_cast<std::size_t>(PicCount));
  g_runs.resize(static_cast<std::size_t>(PicCount));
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
  g_rewritten.resize(static_cast<std::size_t>(ViewportCount) + 1);
  g_shownKey.resize(static_cast<std::size_t>(ViewportCount) + 1);
  int pic = NewPicNum();
  ViewportPic(ViewportCount) = pic;
  CreateWorkspace(pic, Width, Height);
  Slot(pic).Viewport = ViewportCount;
  TouchedAll(pic);
  ViewportDirty(ViewportCount) = {0, Width, 0, Height};
  return ViewportCount;
}

void ClearPic(int PicNum) {
  MakeHeld();
  PicSlot& s = Slot(PicNum);
  if (s.OwnsGDI) g_images[static_cast<std::size_t>(PicNum)] = QImage();
  s.hBitmap = 0;
  s.hDC = 0;
  s.Loaded = false;
  TouchedAll(PicNum);
  Detail("Cleared PicNum: " + std::to_string(PicNum));
}

void LoadPic(int PicNum, const std::string& FileName) {
  MakeHeld();
  Detail("Loading Pic #" + std::to_string(PicNum) + " from file: " + FileName);
  if (Slot(PicNum).Loaded) ClearPic(PicNum);
  const QString qname = QFile::decodeName(QByteArray::fromStdString(FileName));
  if (!plat::FileExists(FileName)) Raise(ErrFileNotFound, "File not found: " + FileName);
  QImage picture;
  if (!ReadPlainBitmap(FileName, picture)) {
    QImageReader reader(qname);
    reader.setDecideFormatFromContent(true);
    picture = reader.read();
  }
  if (picture.isNull()) Raise(ErrInvalidPicture, "Invalid picture: " + FileName);

  // Pictures in other formats go through a bitmap file in the program folder.
  std::string chosen = FileName;
  const bool converted = FileName.find(".bmp") == std::string::npos;
  // Other runs in the same program folder convert through the same "temp.bmp".
  std::optional<plat::ScratchLock> scratch;
  if (converted) {
    scratch.emplace();
    chosen = AppPath + "temp.bmp";
    ::unlink(chosen.c_str());  // whatever stands at the name, a link too, is not written through
    if (!SaveBitmap(picture.convertToFormat(QImage::Format_RGB32), chosen)) {
      plat::DeleteFileIfExists(chosen);
      Raise(ErrPathAccess, "Path/File access error: " + chosen);
    }
    Detail("     converted to BMP format");
  }
  picture = QImage();

  // The file read as a bitmap must be one, whatever the picture loader made of it.
  QImage bitmap;
  if (!ReadPlainBitmap(chosen, bitmap)) {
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
    TouchedAll(PicNum);
    Detail(Handles(s));
  }
  if (converted) plat::DeleteFileIfExists(chosen);
}

void CreateWorkspace(int PicNum, int Width, int Height) {
  MakeHeld();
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
  TouchedAll(PicNum);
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
  MakeHeld();
  for (int n = PicCount - 1; n >= 0; --n) ClearPic(n);
  for (int v = ViewportCount; v >= 1; --v) g_boxes[static_cast<std::size_t>(v)] = nullptr;
  // The tables are emptied with their counts, so no old number reaches a missing entry.
  Pics.clear();
  g_images.clear();
  g_holding = -1;
  g_writes.clear();
  g_runs.clear();
  PicCount = 0;
  g_boxes.assign(1, nullptr);
  g_rewritten.assign(1, {});
  g_shownKey.assign(1, 0);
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
  if (Drawable(SrcPic) && Drawable(DstPic)) Copy(SrcPic, SrcX, SrcY, Width, Height, DstPic, DstX, DstY, RasterOp);
  Widen(DstPic, DstX, DstY, Width, Height);
}

void BlitMasked(int SpritePic, int SpriteX, int SpriteY, int Width, int Height, int MaskPic, int MaskX,
                int MaskY, int DstPic, int DstX, int DstY) {
  if (Drawable(MaskPic) && Drawable(DstPic)) Copy(MaskPic, MaskX, MaskY, Width, Height, DstPic, DstX, DstY, SRCAND);
  if (Drawable(SpritePic) && Drawable(DstPic))
    Copy(SpritePic, SpriteX, SpriteY, Width, Height, DstPic, DstX, DstY, SRCPAINT);
  Widen(DstPic, DstX, DstY, Width, Height);
}

void FillPic(int PicNum, std::uint32_t Colour) {
  MakeHeld();
  PicSlot& s = Slot(PicNum);
  if (Drawable(PicNum)) {
    Image(PicNum).fill(ToQRgb(Colour));
    TouchedAll(PicNum);
  }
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
  MakeHeld();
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
    const QFontMetrics dm(drawn, &img);
    p.drawText(X, Y + dm.ascent(), text);
    // The drawn face may reach beyond its advance (italics): a margin of its height.
    Touched(PicNum, dm.boundingRect(text).translated(X, Y + dm.ascent()).adjusted(-th, -th, th, th));
  }
  Widen(PicNum, X, Y, tw, th);
}

void FlipViewport(int ViewportNum) {
  if (ViewportNum < 1 || ViewportNum > ViewportCount) Raise(ErrSubscript);
  if (ViewportNum == FPSViewport && ShowFPS) DrawFPS();
  MakeHeld();
  const int pic = ViewportPic(ViewportNum);
  const PicSlot& s = Slot(pic);
  const auto v = static_cast<std::size_t>(ViewportNum);
  PictureBox* box = g_boxes[v].data();
  const int bw = box ? box->width() : 0, bh = box ? box->height() : 0;
  DirtyExtent& d = ViewportDirty(ViewportNum);
  // Only what differs from what the box already shows is copied and repainted; a surface
  // written by anything else since the last presentation is brought up to date whole.
  if (bw == s.Width && bh == s.Height) {
    const int w = Sum32(Sum32(d.Right, -static_cast<long long>(d.Left)), 1);
    const int h = Sum32(Sum32(d.Bottom, -static_cast<long long>(d.Top)), 1);
    if (box && Drawable(pic)) {
      QImage& surface = box->Surface();
      std::vector<QRect>& rewritten = g_rewritten[v];
      if (surface.cacheKey() != g_shownKey[v]) rewritten.assign(1, QRect(0, 0, s.Width, s.Height));
      const QRect presented(d.Left, d.Top, w, h);
      QRegion changed;
      for (const QRect& r : rewritten) {
        const QRect c = CopyChanged(Image(pic), surface, presented & r);
        if (!c.isEmpty()) changed += c;
      }
      // What lies partly outside the presented rectangle stays to be shown whole.
      std::erase_if(rewritten, [&](const QRect& r) { return presented.contains(r); });
      g_shownKey[v] = surface.cacheKey();
      box->SetLastPresented(presented);
      if (!changed.isEmpty()) box->Show(changed);
    }
    d = DirtyExtent{};
  } else if (box && Drawable(pic) && bw > 0 && bh > 0) {
    QImage& surface = box->Surface();
    if (surface.cacheKey() != g_shownKey[v] || !g_rewritten[v].empty()) {
      QPainter p(&surface);
      p.drawImage(QRect(0, 0, bw, bh), Image(pic));
      p.end();
      g_rewritten[v].clear();
      g_shownKey[v] = surface.cacheKey();
      box->update();
    }
    box->SetLastPresented(QRect(0, 0, bw, bh));
  }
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

QImage* PicImage(int PicNum) {
  if (!Drawable(PicNum)) return nullptr;
  TouchedAll(PicNum);  // the caller may write through it
  return &Image(PicNum);
}
