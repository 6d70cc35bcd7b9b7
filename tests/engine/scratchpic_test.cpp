// A picture that is not a bitmap is converted through the program folder's "temp.bmp": other
// runs sharing the folder wait their turn, and nothing planted at that name is written through.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "engine/gdi/picturebox.h"
#include "platform/apppath.h"
#include "platform/files.h"
#include "tests/support/scratch.h"
#include "tests/support/testenv.h"

namespace fs = std::filesystem;

namespace {
TEST(ScratchPicture, AConversionWaitsForAnotherRunAndWritesNothingThroughALink) {
  StartGamesEngine(0);
  PictureBox box;
  box.resize(8, 6);
  NewViewport(&box, 8, 6);
  const std::string png = AppPath + "p.png", released = AppPath + "released";
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(qRgb(10, 20, 30));
  ASSERT_TRUE(img.save(QString::fromStdString(png), "PNG"));
  ovtest::WriteFile(AppPath + "victim.odt", "the thesis");
  fs::create_symlink(AppPath + "victim.odt", AppPath + "temp.bmp");

  // Another run holds the scratch files a while, and says when it lets go.
  int up[2];
  ASSERT_EQ(::pipe(up), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    static std::optional<plat::ScratchLock> held;
    held.emplace();
    const char c = 'h';
    if (::write(up[1], &c, 1) != 1) ::_exit(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ovtest::WriteFile(released, "");
    ::_exit(0);  // the lock goes with the process
  }
  ::close(up[1]);
  pollfd p{up[0], POLLIN, 0};
  char c = 0;
  ASSERT_EQ(::poll(&p, 1, 30000), 1);
  ASSERT_EQ(::read(up[0], &c, 1), 1);
  ::close(up[0]);

  const int n = NewPicNum();
  LoadPic(n, png);
  EXPECT_TRUE(fs::exists(released)) << "the conversion ran while the other run held the scratch files";
  EXPECT_EQ(GetPicWidth(n), 3);
  EXPECT_EQ(PicImage(n)->pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(ovtest::ReadFile(AppPath + "victim.odt"), "the thesis");
  EXPECT_FALSE(fs::exists(fs::symlink_status(AppPath + "temp.bmp")));
  EXPECT_EQ(ovtest::WaitForChild(other), 0);
  StopGDIEngine();
  StopGamesEngine();
}
}  // namespace
