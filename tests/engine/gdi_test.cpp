/*
 * Drives the drawing engine through its slot, viewport, copy, text and load calls and checks the
 * pixels, log lines and errors that come back. The engine's state is global, so the tests share a
 * fixture that starts it, attaches the viewport to one box and stops it afterwards, and slot
 * numbers in the expectations follow from the order of the calls. The usual path is a filled slot,
 * a copy into the viewport's back buffer, then a flip that carries the changed extent to the box.
 * The later tests compare the result with a pixel model worked out apart from the engine, or with
 * a grab of the real window.
 */
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "engine/gdi/picturebox.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/testenv.h"

namespace {
// The time stamp in front of the engine log's lines. The expected lines are compared whole, so a
// test that reads the log must leave the test clock alone until it has done so.
const std::string S = "19-Jan-2003, 14:05:09";

// The box is a member, so it outlives TearDown: the engine lets go of its viewport while the
// widget still exists.
class Gdi : public ::testing::Test {
 protected:
  // Each test calls this itself, before any engine call, because the log level differs: 0 for
  // tests that ignore the log, 1 for banners and errors, 2 for every step. The box is named
  // because the viewport banner prints that name, and its 8 x 6 matches the viewport most tests
  // ask for, which avoids stretching.
  void Start(int level) {
    StartGamesEngine(level);
    box.setObjectName("picViewPort");
    box.resize(8, 6);
  }
  // The meter and the overlay switch are globals. A test that left the overlay on would otherwise
  // have text drawn into the next test's back buffer.
  void SetUp() override {
    FPSMeter = {};
    ShowFPS = false;
    FPSViewport = 0;
    SetRandomSource({});
  }
  // The log level is reset only after both engines have stopped, so their last lines still follow
  // the test's own level. Some tests stop the drawing engine themselves, so stopping it a second
  // time has to be harmless.
  void TearDown() override {
    StopGDIEngine();
    StopGamesEngine();
    LogLevel = 0;
    EngineLog = 0;
    SetRandomSource({});
  }
  std::string EngineLogText() { return ovtest::ReadFile(ovtest::ProgramFolder() + "engine.log"); }
  // The engine log's lines after the opening banner and the start lines.
  std::vector<std::string> LogBody() {
    // Splits at CR LF pairs only: a lone CR stays in its line, and text after the last pair is
    // dropped because no line end closes it.
    std::vector<std::string> lines;
    std::string all = EngineLogText(), cur;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') {
        lines.push_back(cur);
        cur.clear();
        ++i;
      } else {
        cur += all[i];
      }
    }
    // The first seven lines are the banner and start lines. With fewer than seven, the minimum
    // keeps the iterator inside the vector and the result is empty.
    return std::vector<std::string>(lines.begin() + std::min<std::size_t>(7, lines.size()), lines.end());
  }
  // A w x h slot filled with one colour.
  int Solid(int w, int h, QRgb c) {
    // Takes the next free slot number, so calls to this count in a test's numbering. It fills the
    // image directly, which takes a QRgb and not the engine's RGB order, and leaves any viewport's
    // extent as it was.
    int n = NewPicNum();
    CreateWorkspace(n, w, h);
    PicImage(n)->fill(c);
    return n;
  }
  QRgb Px(int pic, int x, int y) { return PicImage(pic)->pixel(x, y); }
  PictureBox box;
};

// Three states differ here: a number handed out without a workspace has size 0, a cleared slot
// keeps its size but has no image, and a number outside the range gives -1.
TEST_F(Gdi, SlotNumbersAndSizes) {
  Start(0);
  EXPECT_EQ(NewPicNum(), 0);
  EXPECT_EQ(NewPicNum(), 1);
  EXPECT_EQ(GetPicWidth(0), 0);
  CreateWorkspace(1, 30, 20);
  ClearPic(1);
  EXPECT_EQ(GetPicWidth(1), 30);
  EXPECT_EQ(GetPicHeight(1), 20);
  EXPECT_EQ(PicImage(1), nullptr);
  // The first number below the range and the first one above it.
  for (int bad : {-1, PicCount}) {
    EXPECT_EQ(GetPicWidth(bad), -1);
    EXPECT_EQ(GetPicHeight(bad), -1);
  }
  // Clearing slot 1 did not give its number back, so the next one is 2.
  EXPECT_EQ(NewPicNum(), 2);
}

// Viewports count from 1, and a slot that belongs to none holds -1. The back buffer takes a fresh
// slot even though another was handed out before it.
TEST_F(Gdi, FirstViewportOwnsItsBackBuffer) {
  Start(0);
  int other = NewPicNum();
  EXPECT_EQ(NewViewport(&box, 8, 6), 1);
  int back = ViewportPic(1);
  EXPECT_NE(back, other);
  EXPECT_EQ(Pics[back].Viewport, 1);
  EXPECT_EQ(Pics[other].Viewport, -1);
  EXPECT_EQ(GetPicWidth(back), 8);
  // The extent's order is left, right, top, bottom. A new viewport counts as wholly changed, so
  // its first flip shows everything.
  EXPECT_EQ(ViewportDirty(1), (DirtyExtent{0, 8, 0, 6}));
}

TEST_F(Gdi, EngineLogLinesLineForLine) {
  Start(2);
  NewViewport(&box, 8, 6);
  int p = NewPicNum();
  CreateWorkspace(p, 3, 2);
  ClearPic(p);
  // A zero width is logged as an error and not raised. No clearing line comes before it, since the
  // slot was already empty.
  CreateWorkspace(p, 0, 2);
  NewStrobeNum();
  StopGDIEngine();
  // Handles are numbered in pairs across all slots: 1 and 2 for the back buffer, 3 and 4 for the
  // next workspace, none for the failed one. The shutdown clears the slots from the highest number
  // down, the empty slot 1 included.
  EXPECT_EQ(LogBody(), (std::vector<std::string>{
                           S + " ... >> New Viewport Initialized: picViewPort <<",
                           S + " ...      Backbuffer set to 8x6",
                           S + " ... Handed out new PicNum: 0",
                           S + " ... Creating Workspace for Pic #0: 8x6",
                           S + " ...      DC=1, hBITMAP=2",
                           S + " ... Handed out new PicNum: 1",
                           S + " ... Creating Workspace for Pic #1: 3x2",
                           S + " ...      DC=3, hBITMAP=4",
                           S + " ... Cleared PicNum: 1",
                           S + " ... Creating Workspace for Pic #1: 0x2",
                           S + " ... ERROR: Failure to get hBITMAP for workspace",
                           S + " ... Handed out new StrobeNum: 0",
                           S + " ... Cleared PicNum: 1",
                           S + " ... Cleared PicNum: 0",
                           S + " ... >> CorvaneGDI Graphics Engine Shutdown <<",
                       }));
}

TEST_F(Gdi, LevelOneKeepsOnlyBannersAndErrors) {
  Start(1);
  NewViewport(&box, 8, 6);
  int p = NewPicNum();
  CreateWorkspace(p, -4, 2);
  // 100000 x 100000 is ten thousand million pixels, beyond a 32-bit count. It must end in the same
  // logged error as the negative width, without an exception.
  CreateWorkspace(p, 100000, 100000);
  StopGDIEngine();
  EXPECT_EQ(LogBody(), (std::vector<std::string>{
                           S + " ... >> New Viewport Initialized: picViewPort <<",
                           S + " ...      Backbuffer set to 8x6",
                           S + " ... ERROR: Failure to get hBITMAP for workspace",
                           S + " ... ERROR: Failure to get hBITMAP for workspace",
                           S + " ... >> CorvaneGDI Graphics Engine Shutdown <<",
                       }));
}

TEST_F(Gdi, LoadPicReadsBitmapsDirectlyAndConvertsTheRest) {
  Start(2);
  NewViewport(&box, 8, 6);
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(qRgb(10, 20, 30));
  img.setPixel(2, 1, qRgb(200, 100, 50));
  // The name decides how a file is read, not its content. A lower-case .bmp anywhere in it means a
  // direct read, so d.bmp.jpg is read directly, while C.BMP goes through the conversion although
  // it holds a bitmap.
  struct Case {
    std::string name;
    const char* format;
    bool converted;
  } cases[] = {{"a.bmp", "BMP", false}, {"b.png", "PNG", true}, {"C.BMP", "BMP", true}, {"d.bmp.jpg", "BMP", false}};
  for (const auto& c : cases) {
    const std::string path = ovtest::ProgramFolder() + c.name;
    // The format is given explicitly because the suffix alone would pick the wrong one for
    // d.bmp.jpg.
    ASSERT_TRUE(img.save(QString::fromStdString(path), c.format));
    // A marker for the path taken: a conversion uses temp.bmp and removes it at the end, while a
    // direct read leaves the stale file lying there.
    ovtest::WriteFile(ovtest::ProgramFolder() + "temp.bmp", "stale");
    int n = NewPicNum();
    LoadPic(n, path);
    EXPECT_EQ(GetPicWidth(n), 3) << c.name;
    EXPECT_EQ(GetPicHeight(n), 2) << c.name;
    EXPECT_EQ(Px(n, 2, 1), qRgb(200, 100, 50)) << c.name;
    EXPECT_EQ(Px(n, 0, 0), qRgb(10, 20, 30)) << c.name;
    EXPECT_EQ(plat::FileExists(ovtest::ProgramFolder() + "temp.bmp"), !c.converted) << c.name;
    const bool logged = EngineLogText().find("converted to BMP format") != std::string::npos;
    EXPECT_EQ(logged, c.converted) << c.name;
    plat::DeleteFileIfExists(ovtest::ProgramFolder() + "temp.bmp");
    // Emptied so that the search for the conversion line in the next case cannot find this case's
    // line.
    ovtest::WriteFile(ovtest::ProgramFolder() + "engine.log", "");
  }
}

// The .bmp inside the name sends this PNG down the direct path, where it fails as a bitmap. That
// is logged, with no exception, unlike a missing or unreadable file that needs converting.
TEST_F(Gdi, ANameWithBmpThatHoldsNoBitmapIsLoggedAndLeavesTheSlotEmpty) {
  Start(1);
  NewViewport(&box, 8, 6);
  QImage img(2, 2, QImage::Format_RGB32);
  img.fill(Qt::white);
  const std::string path = ovtest::ProgramFolder() + "x.bmp.png";
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
  int n = NewPicNum();
  LoadPic(n, path);
  EXPECT_FALSE(Pics[n].Loaded);
  EXPECT_EQ(PicImage(n), nullptr);
  // Index 2, because the viewport's banner and back buffer size are the only lines before it at
  // level 1.
  EXPECT_EQ(LogBody()[2], S + " ... ERROR: Failure to get hBITMAP for file: " + path);
}

TEST_F(Gdi, LoadPicReloadLogsTheClearFirst) {
  Start(2);
  NewViewport(&box, 8, 6);
  QImage img(2, 2, QImage::Format_RGB32);
  img.fill(Qt::white);
  const std::string path = ovtest::ProgramFolder() + "w.bmp";
  ASSERT_TRUE(img.save(QString::fromStdString(path), "BMP"));
  int n = NewPicNum();
  LoadPic(n, path);
  ovtest::WriteFile(ovtest::ProgramFolder() + "engine.log", "");
  LoadPic(n, path);
  // The whole text is compared, since the log was emptied and has no start lines to skip. The back
  // buffer took handles 1 and 2 and the first load 3 and 4, so the reload gets a new pair, 5 and
  // 6, after the old picture is cleared.
  EXPECT_EQ(EngineLogText(), S + " ... Loading Pic #1 from file: " + path + "\r\n" + S +
                                 " ... Cleared PicNum: 1\r\n" + S + " ...      DC=5, hBITMAP=6\r\n");
}

TEST_F(Gdi, LoadPicFailuresAreRunTimeErrorsAndLeaveTheSlotEmpty) {
  Start(0);
  NewViewport(&box, 8, 6);
  int n = Solid(2, 2, qRgb(1, 2, 3));
  const std::string junk = ovtest::ProgramFolder() + "junk.png";
  ovtest::WriteFile(junk, "not a picture");
  struct Case {
    std::string path;
    int error;
  } cases[] = {{ovtest::ProgramFolder() + "missing.png", ErrFileNotFound}, {junk, ErrInvalidPicture}};
  for (const auto& c : cases) {
    // Filled again for each case, so that the check below shows a failed load emptying a slot that
    // held a picture.
    CreateWorkspace(n, 2, 2);
    try {
      LoadPic(n, c.path);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, c.error);
    }
    EXPECT_FALSE(Pics[n].Loaded);
    EXPECT_FALSE(plat::FileExists(ovtest::ProgramFolder() + "temp.bmp"));
  }
}

// Calls that draw, load or clear raise an error for a number outside the range, where the size
// queries return -1.
TEST_F(Gdi, BadSlotNumbersRaiseSubscriptOutOfRange) {
  Start(0);
  int n = Solid(2, 2, 0);
  auto expect9 = [](auto fn) {
    try {
      fn();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, ErrSubscript);
    }
  };
  // Only slot 0 exists and no viewport was made, so every number below lies outside its range. The
  // two copies use a good source and a bad target, which shows that the target is checked as well.
  expect9([] { ClearPic(5); });
  expect9([] { CreateWorkspace(-1, 2, 2); });
  expect9([] { LoadPic(7, "x.bmp"); });
  expect9([] { FillPic(9, 0); });
  expect9([&] { BlitPic(n, 0, 0, 1, 1, 3, 0, 0, SRCCOPY); });
  expect9([&] { BlitMasked(n, 0, 0, 1, 1, -2, 0, 0, n, 0, 0); });
  expect9([] { FlipViewport(1); });
  expect9([] { PicImage(4); });
}

TEST_F(Gdi, RasterOperationsAreBitwise) {
  Start(0);
  // The operation works on each colour channel bit by bit. For SRCAND, 0xF0 and 0x3C give 0x30,
  // 0x0F and 0xFF give 0x0F, 0x80 and 0x81 give 0x80. The last two rows use only one side: the
  // inverted source, then the inverted target.
  struct Case {
    std::int32_t rop;
    QRgb src, dst, want;
  } cases[] = {
      {SRCCOPY, qRgb(0x12, 0x34, 0x56), qRgb(0xFF, 0xFF, 0xFF), qRgb(0x12, 0x34, 0x56)},
      {SRCAND, qRgb(0xF0, 0x0F, 0x80), qRgb(0x3C, 0xFF, 0x81), qRgb(0x30, 0x0F, 0x80)},
      {SRCPAINT, qRgb(0xF0, 0x0F, 0x80), qRgb(0x0C, 0x30, 0x01), qRgb(0xFC, 0x3F, 0x81)},
      {SRCINVERT, qRgb(0xFF, 0x0F, 0x00), qRgb(0x0F, 0x0F, 0xAA), qRgb(0xF0, 0x00, 0xAA)},
      {0x330008 /* NOTSRCCOPY */, qRgb(0xFF, 0x0F, 0x00), qRgb(1, 2, 3), qRgb(0x00, 0xF0, 0xFF)},
      {0x550009 /* DSTINVERT */, qRgb(9, 9, 9), qRgb(0xF0, 0x0F, 0x00), qRgb(0x0F, 0xF0, 0xFF)},
  };
  for (const auto& c : cases) {
    // The target is one pixel larger each way and the copy starts at 1,1, so pixel 0,0 must keep
    // its old colour.
    int src = Solid(2, 2, c.src), dst = Solid(3, 3, c.dst);
    BlitPic(src, 0, 0, 2, 2, dst, 1, 1, c.rop);
    EXPECT_EQ(Px(dst, 1, 1), c.want) << std::hex << c.rop;
    EXPECT_EQ(Px(dst, 2, 2), c.want) << std::hex << c.rop;
    EXPECT_EQ(Px(dst, 0, 0), c.dst) << std::hex << c.rop;
  }
}

// The target is first ANDed with the mask and then ORed with the sprite. White mask and black
// sprite leave 40,50,60 as it was; black mask clears the middle pixel, and the sprite's 200,10,20
// fills it. A sprite that is not black around its figure would tint the target there.
TEST_F(Gdi, MaskedCopyLaysTheFigureIntoTheCutOut) {
  Start(0);
  // Row of three pixels: the figure is the middle one.
  int sprite = Solid(3, 1, qRgb(0, 0, 0)), mask = Solid(3, 1, qRgb(255, 255, 255)), dst = Solid(3, 1, qRgb(40, 50, 60));
  PicImage(sprite)->setPixel(1, 0, qRgb(200, 10, 20));
  PicImage(mask)->setPixel(1, 0, qRgb(0, 0, 0));
  BlitMasked(sprite, 0, 0, 3, 1, mask, 0, 0, dst, 0, 0);
  EXPECT_EQ(Px(dst, 0, 0), qRgb(40, 50, 60));
  EXPECT_EQ(Px(dst, 1, 0), qRgb(200, 10, 20));
  EXPECT_EQ(Px(dst, 2, 0), qRgb(40, 50, 60));
}

TEST_F(Gdi, CopiesAreClippedToBothPictures) {
  Start(0);
  int src = Solid(2, 2, qRgb(9, 9, 9)), dst = Solid(3, 3, qRgb(1, 1, 1));
  BlitPic(src, -1, 0, 4, 4, dst, 1, 1, SRCCOPY);  // only source column 0..1 reaches dst 2..3
  const QRgb o = qRgb(1, 1, 1), x = qRgb(9, 9, 9);
  // Source column -1 does not exist and source column 1 would land on target column 3, past the
  // edge. Only source column 0 is left, on target column 2, in rows 1 and 2.
  const QRgb want[3][3] = {{o, o, o}, {o, o, x}, {o, o, x}};
  for (int y = 0; y < 3; ++y)
    for (int xx = 0; xx < 3; ++xx) EXPECT_EQ(Px(dst, xx, y), want[y][xx]) << xx << "," << y;
  // A target wholly outside and a negative width draw nothing and raise nothing.
  BlitPic(src, 0, 0, 2, 2, dst, 100, -100, SRCCOPY);
  BlitPic(src, 0, 0, -2, 2, dst, 0, 0, SRCCOPY);
  EXPECT_EQ(Px(dst, 0, 0), o);
}

TEST_F(Gdi, OverlappingCopyWithinOnePicture) {
  Start(0);
  int p = Solid(4, 1, 0);
  for (int i = 0; i < 4; ++i) PicImage(p)->setPixel(i, 0, qRgb(i, i, i));
  // The source must count as it was before the copy: 0,1,2,3 becomes 0,0,1,2. Copying pixel by
  // pixel from the left would read its own output and smear 0 over the whole row.
  BlitPic(p, 0, 0, 3, 1, p, 1, 0, SRCCOPY);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Px(p, i, 0), qRgb(i ? i - 1 : 0, i ? i - 1 : 0, i ? i - 1 : 0));
}

TEST_F(Gdi, SumsBeyondThirtyTwoBitsOverflow) {
  Start(0);
  int v = NewViewport(&box, 8, 6);
  int p = Solid(2, 2, 0);
  BlitPic(p, 0, 0, 2147483647, 1, p, 1, 0, SRCCOPY);  // an ordinary slot keeps no extent
  try {
    // The extent's right edge is the target x plus the requested width, 1 + 2147483647, one more
    // than 32 signed bits hold. The sum uses the width as asked for, so clipping to the two-pixel
    // source does not prevent the error.
    BlitPic(p, 0, 0, 2147483647, 1, ViewportPic(v), 1, 0, SRCCOPY);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, ErrOverflow);
  }
}

// The engine's colours hold red in the lowest byte, QRgb holds blue there. RGB(10, 20, 30) is 0x0A
// + 0x14 * 256 + 0x1E * 65536 = 0x1E140A, and the fill has to swap the ends for the image.
TEST_F(Gdi, FillUsesRedInTheLowestByte) {
  Start(0);
  int p = Solid(2, 2, 0);
  FillPic(p, RGB(10, 20, 30));
  EXPECT_EQ(RGB(10, 20, 30), 0x1E140Au);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(Px(p, x, y), qRgb(10, 20, 30));
}

// A slot number that is valid but has no workspace is skipped silently, as source and as target;
// only a number outside the range raises an error.
TEST_F(Gdi, EmptySlotsDrawNothing) {
  Start(0);
  int empty = NewPicNum(), p = Solid(2, 2, qRgb(5, 5, 5));
  BlitPic(empty, 0, 0, 2, 2, p, 0, 0, SRCCOPY);
  BlitPic(p, 0, 0, 2, 2, empty, 0, 0, SRCCOPY);
  FillPic(empty, 0);
  DrawText(empty, StdFont{}, 0, 0, 0, "x");
  EXPECT_EQ(Px(p, 0, 0), qRgb(5, 5, 5));
}

TEST_F(Gdi, DirtyExtentAndPresentation) {
  Start(0);
  box.resize(120, 60);
  int v = NewViewport(&box, 120, 60);
  int back = ViewportPic(v);
  int tile = Solid(30, 30, qRgb(1, 2, 3));
  FlipViewport(v);  // NewViewport marked everything
  // The presented rectangle is one column and one row larger than the extent: 0..120 by 0..60
  // gives 121 x 61.
  EXPECT_EQ(box.LastPresented(), QRect(0, 0, 121, 61));
  EXPECT_EQ(ViewportDirty(v), DirtyExtent{});
  FlipViewport(v);
  // The flip before this one reset the extent to zeros, and an empty extent still presents a
  // single pixel by the same rule.
  EXPECT_EQ(box.LastPresented(), QRect(0, 0, 1, 1));
  BlitPic(tile, 0, 0, 30, 30, back, 10, 20, SRCCOPY);
  BlitPic(tile, 0, 0, 10, 10, back, 100, 5, SRCCOPY);
  // The right edge is the larger of 10 + 30 and 100 + 10, the bottom the larger of 20 + 30 and 5 +
  // 10. Left and top stay 0 because the reset extent already starts there.
  EXPECT_EQ(ViewportDirty(v), (DirtyExtent{0, 110, 0, 50}));
  // A copy into a slot that is no back buffer must not touch the viewport's extent.
  int plain = Solid(4, 4, 0);
  BlitPic(tile, 0, 0, 4, 4, plain, 0, 0, SRCCOPY);
  EXPECT_EQ(ViewportDirty(v), (DirtyExtent{0, 110, 0, 50}));
  FlipViewport(v);
  EXPECT_EQ(box.LastPresented(), QRect(0, 0, 111, 51));
  FillPic(back, 0);
  EXPECT_EQ(ViewportDirty(v), (DirtyExtent{0, 120, 0, 60}));
}

TEST_F(Gdi, PresentationCopiesOnlyTheChangedPart) {
  Start(0);
  box.resize(8, 6);
  int v = NewViewport(&box, 8, 6);
  int back = ViewportPic(v);
  FillPic(back, RGB(0, 0, 255));
  FlipViewport(v);
  // Pixels changed behind the engine's back are presented only inside the extent.
  PicImage(back)->fill(qRgb(255, 0, 0));
  int dot = Solid(1, 1, qRgb(0, 255, 0));
  BlitPic(dot, 0, 0, 1, 1, back, 2, 1, SRCCOPY);  // extent 0..3 x 0..2, presented 4 x 3
  FlipViewport(v);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // Everything inside the presented 4 x 3 is taken from the back buffer, so the red shows
      // there although only the dot was drawn through the engine. The rest of the box keeps the
      // blue of the first flip.
      QRgb want = (x < 4 && y < 3) ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
      if (x == 2 && y == 1) want = qRgb(0, 255, 0);
      EXPECT_EQ(box.Surface().pixel(x, y), want) << x << "," << y;
    }
}

// A box that differs in size from its buffer gets the whole buffer stretched over it. Here each
// buffer pixel covers 2 x 2 box pixels, so the white pixel at 1,1 fills 2..3 both ways.
TEST_F(Gdi, OtherBoxSizesStretchTheWholeBuffer) {
  Start(0);
  box.resize(4, 4);
  int v = NewViewport(&box, 2, 2);
  int back = ViewportPic(v);
  FillPic(back, RGB(0, 0, 0));
  PicImage(back)->setPixel(1, 1, qRgb(255, 255, 255));
  FlipViewport(v);
  EXPECT_EQ(box.LastPresented(), QRect(0, 0, 4, 4));
  EXPECT_EQ(box.Surface().pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(box.Surface().pixel(3, 3), qRgb(255, 255, 255));
  EXPECT_EQ(box.Surface().pixel(2, 2), qRgb(255, 255, 255));
  // On this path a flip does not reset the extent, so later copies go on widening it.
  EXPECT_EQ(ViewportDirty(v), (DirtyExtent{0, 2, 0, 2}));
  int dot = Solid(1, 1, 0);
  // The extent grows by the size asked for, not by what was drawn: 3 x 3 is counted although the
  // source has one pixel and the buffer is 2 x 2.
  BlitPic(dot, 0, 0, 3, 3, back, 0, 0, SRCCOPY);
  FlipViewport(v);
  EXPECT_EQ(ViewportDirty(v), (DirtyExtent{0, 3, 0, 3}));
}

TEST_F(Gdi, TextIsDrawnInItsColourAndWidensTheExtent) {
  Start(0);
  box.resize(200, 40);
  int v = NewViewport(&box, 200, 40);
  int back = ViewportPic(v);
  FillPic(back, RGB(0, 0, 0));
  FlipViewport(v);
  StdFont font;
  font.Name = "DejaVu Sans";
  font.Size = 12;
  font.Bold = true;
  DrawText(back, font, RGB(255, 0, 0), 5, 3, "Turn");
  // Read before any further flip, which would reset it. Left and top are 0 because the extent
  // starts at the corner and not at the text.
  const DirtyExtent d = ViewportDirty(v);
  EXPECT_EQ(d.Left, 0);
  EXPECT_EQ(d.Top, 0);
  EXPECT_GT(d.Right, 5 + 20);
  EXPECT_GT(d.Bottom, 3 + 10);
  int red = 0, other = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      QRgb p = Px(back, x, y);
      if (p == qRgb(0, 0, 0)) continue;
      if (x < 5 || y < 3) ++other;  // the drawn width may differ from Font's own
      // Softened edges blend red into the black ground, so they still have no green or blue and
      // count as red.
      if (qGreen(p) == 0 && qBlue(p) == 0) ++red;
    }
  EXPECT_GT(red, 10);
  EXPECT_EQ(other, 0);
}

// The steps are binary fractions, so the times and rates compare exactly. A result of -1 means the
// interval has not yet been exceeded.
TEST_F(Gdi, FrameRateMeter) {
  Start(0);
  ovtest::Clock::Advance(1.0);
  EXPECT_EQ(GetFPS(250), -1.0f);
  ovtest::Clock::Advance(0.125);
  EXPECT_EQ(GetFPS(250), -1.0f);
  ovtest::Clock::Advance(0.125);
  EXPECT_EQ(GetFPS(250), -1.0f);  // exactly the interval is not more than it
  ovtest::Clock::Advance(0.25);
  // The first call starts the measurement and counts as a frame: four calls in 0.125 + 0.125 +
  // 0.25 = 0.5 seconds make 8.
  EXPECT_EQ(GetFPS(250), 8.0f);  // four calls in half a second
  ovtest::Clock::Advance(0.5);
  // The report restarted the count, so this is one call in half a second.
  EXPECT_EQ(GetFPS(250), 2.0f);
}

TEST_F(Gdi, FrameRateOverlayDrawsBeforePresenting) {
  Start(0);
  box.resize(100, 30);
  int v = NewViewport(&box, 100, 30);
  FillPic(ViewportPic(v), 0);
  FlipViewport(v);
  ShowFPS = true;
  FPSViewport = v;
  FPSColor = RGB(255, 255, 255);
  ovtest::Clock::Advance(1.0);
  FlipViewport(v);
  // Nothing was drawn since the last flip, so without the overlay the rectangle would be one pixel
  // wide. The extra width shows that the text went into the back buffer before the extent was
  // read.
  EXPECT_GT(box.LastPresented().width(), 10);
  bool lit = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) lit = lit || box.Surface().pixel(x, y) != qRgb(0, 0, 0);
  EXPECT_TRUE(lit);
}

TEST_F(Gdi, StopReleasesEverything) {
  Start(0);
  NewViewport(&box, 8, 6);
  Solid(2, 2, 0);
  NewStrobeNum();
  StopGDIEngine();
  EXPECT_EQ(PicCount, 0);
  EXPECT_TRUE(Pics.empty());
  EXPECT_EQ(ViewportCount, 0);
  EXPECT_EQ(StrobeCount, 0);
  // With no slots left, 0 is outside the range and gives -1. The strobe query answers an unknown
  // number with 0 and does not raise.
  EXPECT_EQ(GetPicWidth(0), -1);
  EXPECT_EQ(GetStrobeColor(0), 0u);
}
}  // namespace

namespace {
// What a presentation must leave on the box, worked out pixel by pixel: each copy applied to
// a plain image, and each presentation copying the extent's rectangle of it.
struct Mirror {
  // The expected back buffer and the expected box. They are kept apart because a copy changes only
  // the first until a presentation carries it over.
  QImage back, shown;
  // There is no clipping here, so the source must fit inside the back image at the given place.
  // The code is the operation's byte: copy, AND, OR, and XOR for any other value.
  void Copy(const QImage& src, int dx, int dy, std::uint8_t code) {
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) {
        const std::uint32_t s = src.pixel(x, y), d = back.pixel(dx + x, dy + y);
        std::uint32_t r = code == 0xCC ? s : code == 0x88 ? (s & d) : code == 0xEE ? (s | d) : (s ^ d);
        // XOR of two opaque pixels clears their alpha, so it is set again to compare equal.
        back.setPixel(dx + x, dy + y, r | 0xFF000000u);
      }
  }
  // QRect's right and bottom are inclusive, and the rectangle may reach one past the image, hence
  // the second bound in each loop.
  void Present(const QRect& r) {
    for (int y = r.top(); y <= r.bottom() && y < back.height(); ++y)
      for (int x = r.left(); x <= r.right() && x < back.width(); ++x) shown.setPixel(x, y, back.pixel(x, y));
  }
};
}  // namespace

// Passes that draw the same things again and again, now and then broken off, changed or with
// a picture refilled, as a frame loop draws: after every presentation the box shows what a
// copy of the extent's rectangle of the back buffer shows.
TEST_F(Gdi, RepeatedDrawingIsPresentedAsDrawn) {
  Start(0);
  box.resize(64, 48);
  const int v = NewViewport(&box, 64, 48);
  const int back = ViewportPic(v);
  FillPic(back, RGB(10, 20, 30));
  FlipViewport(v);
  Mirror m{PicImage(back)->copy(), box.Surface().copy()};
  std::vector<int> sprites;
  for (int i = 0; i < 3; ++i) {
    sprites.push_back(NewPicNum());
    CreateWorkspace(sprites.back(), 12, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) PicImage(sprites.back())->setPixel(x, y, qRgb(40 * i + 7 * x, 20 * y, (x * y) & 255));
  }
  // The sprites' pixels as drawn, read only when they change (reading them is a write too).
  std::vector<QImage> seen;
  for (int sp : sprites) seen.push_back(PicImage(sp)->copy());
  const std::uint8_t codes[] = {0xCC, 0x88, 0xEE, 0x66};
  const QPoint places[] = {{0, 0}, {4, 3}, {7, 5}, {40, 30}};  // mostly overlapping
  struct Op {
    int sprite, code, place;
  };
  // A fixed seed gives the same sequence in every run, so a failing round can be repeated.
  unsigned seed = 7;
  auto rnd = [&](int n) {
    // The unsigned product wraps by definition. The result is taken from the upper half because
    // the low bits of such a generator repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  std::vector<Op> pass;
  for (int round = 0; round < 400; ++round) {
    // Otherwise the previous pass is drawn again unchanged, which is the repetition this test is
    // about.
    if (pass.empty() || rnd(6) == 0) {  // a new pass of one to five copies
      pass.clear();
      for (int k = 1 + rnd(5); k > 0; --k) pass.push_back({rnd(3), rnd(4), rnd(4)});
    }
    if (rnd(10) == 0) {  // a sprite redrawn
      const auto i = static_cast<std::size_t>(rnd(3));
      FillPic(sprites[i], RGB(rnd(256), rnd(256), rnd(256)));
      seen[i] = PicImage(sprites[i])->copy();
    }
    // One round in five breaks off after a random number of copies, which may be none or all of
    // them.
    const std::size_t upto = rnd(5) == 0 ? static_cast<std::size_t>(rnd(static_cast<int>(pass.size()) + 1)) : pass.size();
    for (std::size_t k = 0; k < upto; ++k) {
      const Op& op = pass[k];
      const int s = sprites[static_cast<std::size_t>(op.sprite)];
      const QPoint at = places[op.place];
      m.Copy(seen[static_cast<std::size_t>(op.sprite)], at.x(), at.y(), codes[op.code]);
      // The operation byte belongs in bits 16 to 23: 0xCC becomes 0xCC0000.
      BlitPic(s, 0, 0, 12, 10, back, at.x(), at.y(), static_cast<std::int32_t>(codes[op.code]) << 16);
    }
    // Taken before the flip, which resets it; the model needs the same rectangle the flip used.
    const DirtyExtent d = ViewportDirty(v);
    FlipViewport(v);
    m.Present(QRect(d.Left, d.Top, d.Right - d.Left + 1, d.Bottom - d.Top + 1));
    ASSERT_EQ(box.Surface(), m.shown) << "round " << round;
  }
}

namespace {
// A colour none of these pictures holds.
const QRgb kPoison = qRgb(255, 0, 255);

// What the window system was last sent for the box's window.
QImage OnScreen(QWidget& w) {
  // Asks the window system and not the widget, so it shows what was really sent. The conversion
  // gives both sides of a comparison the same format.
  return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Paints the box's window over in kPoison, behind the box's back: whatever a presentation
// sends afterwards shows, and whatever it leaves alone stays poison.
void Poison(QWidget& w) {
  // Works only once the window is shown, since before that there is no backing store to paint
  // into.
  QBackingStore* store = w.backingStore();
  const QRegion all(w.rect());
  store->beginPaint(all);
  {
    // The inner block ends the painter before endPaint, which must not run while a painter is
    // still active on the device.
    QPainter p(store->paintDevice());
    p.fillRect(w.rect(), QColor(kPoison));
  }
  store->endPaint();
  store->flush(all);
  // Makes sure the poison has reached the screen; otherwise a check for untouched pixels would say
  // nothing about the presentation.
  ASSERT_EQ(OnScreen(w).pixel(0, 0), kPoison);
}
}  // namespace

// A presentation sends only what it changed: nothing when the same picture is drawn again,
// the changed pixels otherwise.
TEST_F(Gdi, APresentationSendsOnlyWhatItChanged) {
  Start(0);
  box.resize(100, 80);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30000));  // a loaded machine can take seconds
  const int v = NewViewport(&box, 100, 80);
  const int back = ViewportPic(v);
  const int picture = Solid(100, 80, qRgb(1, 2, 3));
  const int dot = Solid(3, 2, qRgb(200, 100, 50));
  BlitPic(picture, 0, 0, 100, 80, back, 0, 0, SRCCOPY);
  FlipViewport(v);
  // Handles repaints still waiting, which would otherwise paint over the poison later and look
  // like something the flip had sent.
  QCoreApplication::processEvents();
  EXPECT_EQ(OnScreen(box).pixel(50, 40), qRgb(1, 2, 3));
  Poison(box);
  // Each pass marks the whole buffer as changed although no pixel differs, so the poison must
  // survive all three.
  for (int pass = 0; pass < 3; ++pass) {
    BlitPic(picture, 0, 0, 100, 80, back, 0, 0, SRCCOPY);
    FlipViewport(v);
    QCoreApplication::processEvents();
  }
  QImage want(100, 80, QImage::Format_RGB32);
  want.fill(kPoison);
  EXPECT_EQ(OnScreen(box), want);
  BlitPic(picture, 0, 0, 100, 80, back, 0, 0, SRCCOPY);
  BlitPic(dot, 0, 0, 3, 2, back, 40, 30, SRCCOPY);
  FlipViewport(v);
  QCoreApplication::processEvents();
  // Of the full copy and the dot only these six pixels differ from what was shown before, so only
  // they replace the poison.
  for (int y = 30; y < 32; ++y)
    for (int x = 40; x < 43; ++x) want.setPixel(x, y, qRgb(200, 100, 50));
  EXPECT_EQ(OnScreen(box), want);
  // This still reports the extent's rectangle with its extra row and column, not the smaller part
  // that was sent.
  EXPECT_EQ(box.LastPresented(), QRect(0, 0, 101, 81));
}

// Indicator squares spread over a board, strobed and then wiped by copying the board again:
// after every presentation the screen shows every pixel that changed as the back buffer holds
// it, and the board between the squares is never sent again.
TEST_F(Gdi, SpreadSquaresArePresentedExactlyAndSentAlone) {
  Start(0);
  const int W = 210, H = 140, S = 12;
  box.resize(W, H);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30000));  // a loaded machine can take seconds
  const int v = NewViewport(&box, W, H);
  const int back = ViewportPic(v);
  // A board whose pixels all differ, a ring-shaped mask and its shading, and the tint buffer.
  QImage board(W, H, QImage::Format_RGB32), ring(S, S, QImage::Format_RGB32), shade(S, S, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) board.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) & 255));
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      // The distance to the nearest edge, 0 at the rim and 5 in the middle. The mask is black for
      // 0 to 2, a ring three pixels wide, and the shading is white only at 1, a line inside that
      // ring. So 0,5 turns black, 1,5 takes the colour and 4,5 keeps the board.
      const int d = std::min(std::min(x, y), std::min(S - 1 - x, S - 1 - y));
      ring.setPixel(x, y, d < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
      shade.setPixel(x, y, d == 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
  auto slot = [&](const QImage& img) {
    const int n = NewPicNum();
    CreateWorkspace(n, img.width(), img.height());
    *PicImage(n) = img;
    return n;
  };
  // The tint buffer needs only the right size here; its pixels are refilled in every frame.
  const int boardPic = slot(board), maskPic = slot(ring), basePic = slot(shade), tint = slot(shade);
  // Three of the squares touch edge to edge, at x 3, 15 and 27, and two stand far apart, so both
  // joined and separate changes are covered.
  const QPoint squares[] = {{3, 3}, {15, 3}, {190, 20}, {100, 120}, {27, 3}};
  QRegion around;
  for (const QPoint& at : squares) around += QRect(at, QSize(S, S));

  // What the last presentation left on the box; comparing with it tells which pixels have to be
  // sent.
  QImage shown = board;
  auto present = [&](const QImage& want, const char* what, int frame) {
    Poison(box);
    FlipViewport(v);
    QCoreApplication::processEvents();
    ASSERT_EQ(box.Surface(), want) << what << " " << frame;
    const QImage screen = OnScreen(box);
    int sent = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const QRgb got = screen.pixel(x, y);
        // A changed pixel must have been sent. An unchanged one inside a square may be sent or
        // not, so it is not checked.
        if (want.pixel(x, y) != shown.pixel(x, y)) {
          ASSERT_EQ(got, want.pixel(x, y)) << what << frame << " at " << x << "," << y;
        }
        // Board pixels have at most 209 in red and the poison 255, so a board pixel that was sent
        // cannot pass for poison.
        if (!around.contains(QPoint(x, y))) {
          ASSERT_EQ(got, kPoison) << what << frame << " at " << x << "," << y;
        }
        sent += got != kPoison;
      }
    EXPECT_GT(sent, 0) << what << " " << frame;
    shown = want;
  };
  // Presented once without poison, so that the box really shows the board that the comparison
  // starts from.
  BlitPic(boardPic, 0, 0, W, H, back, 0, 0, SRCCOPY);
  FlipViewport(v);
  QCoreApplication::processEvents();
  for (int frame = 0; frame < 6; ++frame) {
    // Red runs from 15 to 215 and green from 255 down to 105, so the colour differs in every frame
    // and each channel stays within a byte.
    const int r = 40 * frame + 15, g = 255 - 30 * frame, b = 90;
    const std::uint32_t colour = RGB(r, g, b);
    FillPic(tint, colour);
    // The AND must follow the fill: it leaves the colour on the shading's white line and black
    // everywhere else, as a masked copy needs.
    BlitPic(basePic, 0, 0, S, S, tint, 0, 0, SRCAND);
    QImage want = board.copy();
    for (const QPoint& at : squares) {
      BlitMasked(tint, 0, 0, S, S, maskPic, 0, 0, back, at.x(), at.y());
      for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
          const QRgb lit = (qRgb(r, g, b) & shade.pixel(x, y)) | 0xFF000000u;
          const QRgb under = want.pixel(at.x() + x, at.y() + y);
          // The same rule as the masked copy, worked out apart from the engine: keep the board
          // where the mask is white, then lay the tint over it.
          want.setPixel(at.x() + x, at.y() + y, (under & ring.pixel(x, y)) | lit);
        }
    }
    present(want, "strobed", frame);
    // The next pass copies the board again: the same copy as before, so it wipes the squares.
    BlitPic(boardPic, 0, 0, W, H, back, 0, 0, SRCCOPY);
    present(board, "wiped", frame);
  }
}

// A button and a see-through label over the picture, as the board view holds them: every
// presentation leaves them on top, drawn over the picture's newest pixels, and the rest of the
// picture is sent straight as before.
TEST_F(Gdi, ChildrenOverThePictureStayOnTopAfterEveryPresentation) {
  Start(0);
  const int W = 200, H = 150;
  box.resize(W, H);
  QPushButton button(QStringLiteral("&Pause"), &box);
  button.setGeometry(0, 0, 65, 25);
  QLabel label(QStringLiteral("59.94"), &box);
  label.setGeometry(5, 32, 65, 25);
  label.setAttribute(Qt::WA_TranslucentBackground);
  QPalette white = label.palette();
  white.setColor(QPalette::WindowText, Qt::white);
  label.setPalette(white);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30000));  // a loaded machine can take seconds
  const int v = NewViewport(&box, W, H);
  const int back = ViewportPic(v);
  // The rectangle around both children, x 0..69 and y 0..56. The points checked against the plain
  // picture colour, 100,10 and the far corner, lie outside it.
  const QRect children = button.geometry() | label.geometry();
  const QRgb colours[] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 20, 230)};
  // The picture changes colour each time, so children left standing over an older picture would be
  // noticed.
  for (const QRgb c : colours) {
    SCOPED_TRACE(c);
    Poison(box);
    const int picture = Solid(W, H, c);
    BlitPic(picture, 0, 0, W, H, back, 0, 0, SRCCOPY);
    FlipViewport(v);
    // The children's part is repainted by the toolkit, as soon as events run.
    const QImage want = box.grab(children).toImage().convertToFormat(QImage::Format_RGB32);
    // Polled, because the children are repainted from the event loop and not within the flip. The
    // expected image is the toolkit's own drawing of the box with its children.
    ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen(box).copy(children) == want; }, 30000))
        << "the children's part of the window is not the picture with the children over it";
    const QImage screen = OnScreen(box);
    EXPECT_NE(screen.pixel(button.geometry().center()), c) << "the button is covered";
    EXPECT_EQ(screen.pixel(W - 1, H - 1), c);
    EXPECT_EQ(screen.pixel(100, 10), c);
    // The picture under the label shows through it.
    EXPECT_EQ(screen.pixel(label.geometry().bottomRight()), c);
  }
}
