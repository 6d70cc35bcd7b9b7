// Reads every entry of the built resource pack back through the data archive, the way the
// program does, and checks what the board view relies on: picture sizes and cell layouts,
// masks that are black and white only, pictures black wherever their mask is white, the
// board's squares on the 35-pixel grid, and sounds that are 16-bit PCM without clipping.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>

#include "platform/archive.h"
#include "tests/support/testenv.h"

namespace {

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = std::make_unique<CDataArchive>();
    handle_ = archive_->OpenArchive(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "temp",
                                    ArchiveTag, PackerTag);
  }
  void TearDown() override { archive_->CloseArchive(handle_); }

  QImage Picture(const std::string& entry) {
    QImageReader reader(QString::fromStdString(archive_->ExtractEntry(handle_, entry)));
    QImage img = reader.read();
    EXPECT_FALSE(img.isNull()) << entry << ": " << reader.errorString().toStdString();
    return img.convertToFormat(QImage::Format_RGB32);
  }
  std::string Bytes(const std::string& entry) { return ovtest::ReadFile(archive_->ExtractEntry(handle_, entry)); }

  std::unique_ptr<CDataArchive> archive_;
  int handle_ = 0;
};

bool Black(QRgb c) { return (c & 0xFFFFFF) == 0; }
bool White(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// Checks one mask cell and the picture cell drawn through it; returns a description of the
// first fault, or "".
std::string CheckMasked(const QImage& pic, int px, int py, const QImage& mask, int mx, int my, int w, int h) {
  int inside = 0, ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      QRgb m = mask.pixel(mx + x, my + y), c = pic.pixel(px + x, py + y);
      if (!Black(m) && !White(m)) return "grey mask pixel at " + std::to_string(mx + x) + "," + std::to_string(my + y);
      if (White(m) && !Black(c)) return "picture not black outside the mask at " + std::to_string(px + x) + "," + std::to_string(py + y);
      if (Black(m)) ++inside, ink += !Black(c);
    }
  if (inside == 0) return "empty mask";
  if (ink < inside / 2) return "picture mostly black inside its mask";
  return "";
}

struct SizeCase {
  const char* entry;
  int w, h;
};

TEST_F(PackTest, EveryPictureHasTheSizeTheBoardViewUses) {
  const SizeCase cases[] = {
      {"titlescreen", 600, 600}, {"gameboard", 600, 600}, {"gamepieces", 210, 120}, {"piecemask", 30, 30},
      {"squarebase", 35, 35},    {"squaremask", 35, 35},  {"victory", 600, 600},    {"flags", 600, 285},
      {"newvicword", 270, 475},  {"history", 420, 210},   {"hintpiece", 144, 144},  {"hintmove", 144, 144},
      {"hintconfirm", 144, 144},
  };
  for (const auto& c : cases) {
    QImage img = Picture(c.entry);
    EXPECT_EQ(img.width(), c.w) << c.entry;
    EXPECT_EQ(img.height(), c.h) << c.entry;
  }
}

TEST_F(PackTest, SpritesAreCutCleanlyByTheirMasks) {
  QImage pieces = Picture("gamepieces"), pieceMask = Picture("piecemask");
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(CheckMasked(pieces, k * 30, t * 30, pieceMask, 0, 0, 30, 30), "") << "piece kind " << k + 1 << " team " << t + 1;

  QImage history = Picture("history");
  for (int c = 0; c < 12; ++c)
    for (int r = 1; r <= 5; ++r)
      EXPECT_EQ(CheckMasked(history, c * 35, r * 35, history, c * 35, 0, 35, 35), "") << "tile " << c * 35 << " row " << r;

  QImage flags = Picture("flags");
  for (int f = 0; f < 4; ++f)
    for (int t = 1; t <= 4; ++t)
      EXPECT_EQ(CheckMasked(flags, f * 150, t * 57, flags, f * 150, 0, 150, 57), "") << "flag frame " << f << " team " << t;

  QImage words = Picture("newvicword");
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(CheckMasked(words, 0, t * 95, words, 0, 0, 270, 95), "") << "word " << t;

  // The indicator square is tinted by an AND, so it may be dark inside its mask; outside it
  // must be black so each repaint replaces the last colour.
  QImage base = Picture("squarebase"), mask = Picture("squaremask");
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 35; ++x) {
      ASSERT_TRUE(Black(mask.pixel(x, y)) || White(mask.pixel(x, y))) << x << "," << y;
      if (White(mask.pixel(x, y))) {
        ASSERT_TRUE(Black(base.pixel(x, y))) << x << "," << y;
      }
    }
}

TEST_F(PackTest, PiecesOfEveryTeamAndKindDiffer) {
  QImage pieces = Picture("gamepieces");
  std::vector<QImage> cells;
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 7; ++k) cells.push_back(pieces.copy(k * 30, t * 30, 30, 30));
  for (std::size_t a = 0; a < cells.size(); ++a)
    for (std::size_t b = a + 1; b < cells.size(); ++b) EXPECT_NE(cells[a], cells[b]) << a << " vs " << b;
}

int Luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

TEST_F(PackTest, BoardSquaresLieOnTheGridWithDarkSquaresWhereXPlusYIsEven) {
  QImage board = Picture("gameboard");
  // Battlefield: every dark square darker than every light square, measured inside the cell
  // at (X * 35 + 3, Y * 35 + 3).
  int maxDark = 0, minLight = 255;
  for (int Y = 4; Y <= 12; ++Y)
    for (int X = 4; X <= 12; ++X) {
      long sum = 0;
      for (int y = 5; y < 30; ++y)
        for (int x = 5; x < 30; ++x) sum += Luma(board.pixel(X * 35 + 3 + x, Y * 35 + 3 + y));
      int mean = int(sum / (25 * 25));
      if ((X + Y) % 2 == 0) maxDark = std::max(maxDark, mean);
      else minLight = std::min(minLight, mean);
    }
  EXPECT_LT(maxDark + 10, minLight);
  // Off the diamond (distance 9 and more) the board is the dark surround, not a square.
  for (auto [X, Y] : {std::pair{4, 3}, {3, 4}, {12, 3}, {13, 12}, {0, 0}, {16, 16}})
    EXPECT_LT(Luma(board.pixel(X * 35 + 20, Y * 35 + 20)), 90) << X << "," << Y;
  // The four keeps are told apart: their apex squares differ clearly in colour.
  const std::pair<int, int> apex[4] = {{8, 16}, {0, 8}, {8, 0}, {16, 8}};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      QRgb ca = board.pixel(apex[a].first * 35 + 12, apex[a].second * 35 + 12);
      QRgb cb = board.pixel(apex[b].first * 35 + 12, apex[b].second * 35 + 12);
      int d = std::abs(qRed(ca) - qRed(cb)) + std::abs(qGreen(ca) - qGreen(cb)) + std::abs(qBlue(ca) - qBlue(cb));
      EXPECT_GT(d, 60) << "keeps " << a + 1 << " and " << b + 1;
    }
}

TEST_F(PackTest, VictoryBackgroundUnderTheFlagsIsTheSameFiveRowsLower) {
  QImage v = Picture("victory");
  for (int y = 20; y < 150; ++y)
    for (int x = 195; x < 350; ++x) ASSERT_EQ(v.pixel(x, y), v.pixel(x, y + 5)) << x << "," << y;
}

TEST_F(PackTest, HintsAddNothingOutsideTheirDrawing) {
  for (const char* h : {"hintpiece", "hintmove", "hintconfirm"}) {
    QImage img = Picture(h);
    EXPECT_TRUE(Black(img.pixel(0, 0)) && Black(img.pixel(143, 0)) && Black(img.pixel(0, 143)) && Black(img.pixel(143, 143))) << h;
    int lit = 0;
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 144; ++x) lit += !Black(img.pixel(x, y));
    EXPECT_GT(lit, 500) << h;
  }
}

TEST_F(PackTest, SoundsArePcm16WithoutClipping) {
  for (const char* e : {"sfx_click", "sfx_capture", "sfx_capturequeen", "sfx_captureking", "sfx_newgame"}) {
    std::string b = Bytes(e);
    ASSERT_GT(b.size(), 44u) << e;
    auto u16 = [&](std::size_t at) { return unsigned(static_cast<unsigned char>(b[at])) | unsigned(static_cast<unsigned char>(b[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(b.substr(0, 4), "RIFF") << e;
    EXPECT_EQ(b.substr(8, 4), "WAVE") << e;
    EXPECT_EQ(u16(20), 1u) << e;   // PCM
    EXPECT_EQ(u16(34), 16u) << e;  // bits per sample
    ASSERT_EQ(b.substr(36, 4), "data") << e;
    std::size_t samples = u32(40) / 2 / u16(22);
    double seconds = double(samples) / u32(24);
    EXPECT_GT(seconds, 0.03) << e;
    EXPECT_LT(seconds, 2.0) << e;
    int peak = 0;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(u16(i)))));
    EXPECT_LT(peak, 32000) << e;
    EXPECT_GT(peak, 8000) << e;
  }
}

TEST_F(PackTest, StartingPositionIsPacked) {
  std::string text = Bytes("newgamedata");
  EXPECT_NE(text.find("\"WK\",8,15"), std::string::npos);
}

TEST(ProgramFolderDocs, HelpAndReadMeSitNextToTheProgram) {
  std::string help = ovtest::ReadFile(ovtest::BuiltProgramFolder() + "help/help.htm");
  std::string readme = ovtest::ReadFile(ovtest::BuiltProgramFolder() + "ReadMe.txt");
  EXPECT_NE(help.find("<html"), std::string::npos);
  EXPECT_NE(readme.find("Ostrevale"), std::string::npos);
}

}  // namespace
