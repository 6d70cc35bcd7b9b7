// The plain bitmap reader must give what the toolkit's own reader gives for every file it
// takes, and take nothing else.
#include "engine/gdi/bitmapfile.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <climits>
#include <cstdint>
#include <string>

#include "tests/support/testenv.h"

namespace {
struct Layout {
  int width = 5, height = 3;  // a negative height stores the rows top first
  int bpp = 32, compression = 0, headerSize = 40, planes = 1;
  int gap = 0;       // bytes between the header and the pixels
  int cutShort = 0;  // bytes missing from the end
  const char* magic = "BM";
};

std::string Put(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A file of the layout; its pixels all differ, and their unused bytes are not zero. Beyond a
// million pixels it holds none: the reader must turn it down from the header alone.
std::string Bitmap(const Layout& l) {
  const std::int64_t rows = l.height < 0 ? -static_cast<std::int64_t>(l.height) : l.height;
  const std::int64_t width = l.width > 0 ? l.width : 0, pixels = width * rows;
  const std::int64_t rowBytes = (l.bpp / 8 * width + 3) / 4 * 4;  // rows padded to whole words
  const std::uint32_t offset = 54 + static_cast<std::uint32_t>(l.gap);
  std::string f = l.magic;
  f += Put(static_cast<std::uint32_t>(offset + rowBytes * rows), 4) + Put(0, 4) + Put(offset, 4);
  f += Put(static_cast<std::uint32_t>(l.headerSize), 4) + Put(static_cast<std::uint32_t>(l.width), 4) +
       Put(static_cast<std::uint32_t>(l.height), 4) + Put(static_cast<std::uint32_t>(l.planes), 2) +
       Put(static_cast<std::uint32_t>(l.bpp), 2) + Put(static_cast<std::uint32_t>(l.compression), 4);
  f += Put(static_cast<std::uint32_t>(rowBytes * rows), 4) + Put(3780, 4) + Put(3780, 4) + Put(0, 4) + Put(0, 4);
  f += std::string(static_cast<std::size_t>(l.gap), '\x7f');
  for (std::int64_t y = 0; pixels <= 1000000 && y < rows; ++y) {
    std::string row;
    for (std::int64_t x = 0; x < width; ++x)
      row += Put(static_cast<std::uint32_t>(0x5A000000u + 0x010203u * static_cast<std::uint32_t>(y * width + x + 1)),
                 l.bpp / 8);
    row.resize(static_cast<std::size_t>(rowBytes), '\x33');  // the padding is not zero either
    f += row;
  }
  f.resize(f.size() - static_cast<std::size_t>(l.cutShort));
  return f;
}

std::string Written(const Layout& l, const std::string& name) {
  const std::string path = ovtest::ProgramFolder() + name;
  ovtest::WriteFile(path, Bitmap(l));
  return path;
}
}  // namespace

TEST(PlainBitmap, ReadsWhatTheToolkitReads) {
  const struct {
    const char* what;
    Layout layout;
  } cases[] = {
      {"bottom first", {}},
      {"top first", {.height = -3}},
      {"one pixel", {.width = 1, .height = 1}},
      {"an odd width", {.width = 7, .height = 4}},
      {"a gap before the pixels", {.gap = 6}},
      {"24 bits", {.bpp = 24}},
      {"24 bits, top first", {.height = -3, .bpp = 24}},
      {"24 bits, rows without padding", {.width = 4, .height = 2, .bpp = 24}},
      {"24 bits, one pixel", {.width = 1, .height = 1, .bpp = 24}},
  };
  for (const auto& c : cases) {
    const std::string path = Written(c.layout, "plain.bmp");
    QImage mine;
    ASSERT_TRUE(ReadPlainBitmap(path, mine)) << c.what;
    const QImage theirs = QImageReader(QString::fromStdString(path), "bmp").read();
    ASSERT_FALSE(theirs.isNull()) << c.what;
    EXPECT_EQ(mine.format(), QImage::Format_RGB32) << c.what;
    EXPECT_EQ(mine, theirs.convertToFormat(QImage::Format_RGB32)) << c.what;
    EXPECT_EQ(mine.pixel(0, 0) >> 24, 0xFFu) << c.what;
  }
}

TEST(PlainBitmap, TakesNothingElseAndLeavesThePictureAlone) {
  const struct {
    const char* what;
    Layout layout;
  } cases[] = {
      {"pixels cut short", {.cutShort = 1}},
      {"24 bits cut short", {.bpp = 24, .cutShort = 1}},
      {"16 bits", {.bpp = 16}},
      {"bit fields", {.compression = 3}},
      {"a longer header", {.headerSize = 108}},
      {"two planes", {.planes = 2}},
      {"no width", {.width = 0}},
      {"a negative width", {.width = -5}},
      {"no height", {.height = 0}},
      {"the lowest height", {.height = INT32_MIN}},
      {"beyond the pixel limit", {.width = 65536, .height = 1025}},
      {"not a bitmap", {.magic = "PK"}},
  };
  const QImage before(2, 2, QImage::Format_RGB32);
  for (const auto& c : cases) {
    const std::string path = Written(c.layout, "other.bmp");
    QImage picture = before;
    EXPECT_FALSE(ReadPlainBitmap(path, picture)) << c.what;
    EXPECT_EQ(picture, before) << c.what;
  }
  QImage picture = before;
  EXPECT_FALSE(ReadPlainBitmap(ovtest::ProgramFolder() + "missing.bmp", picture));
  EXPECT_FALSE(ReadPlainBitmap(ovtest::ProgramFolder(), picture));  // a folder
  EXPECT_FALSE(ReadPlainBitmap("", picture));
  EXPECT_EQ(picture, before);
}
