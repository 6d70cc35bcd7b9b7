// Composing a board frame off screen and presenting it: 289 masked 36 x 36 figures into a
// 600 x 600 back buffer, then a presentation of the changed part.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "engine/gdi/picturebox.h"

namespace {
// Builds a 600 x 600 viewport, a plain board and one figure with its mask. The destructor's body
// runs before the members are destroyed, so the engine stops while the box it draws to still
// exists.
struct Scene {
  PictureBox box;
  int view = 0, sprite = 0, mask = 0, board = 0;
  Scene() {
    box.resize(600, 600);
    view = NewViewport(&box, 600, 600);
    board = NewPicNum();
    CreateWorkspace(board, 600, 600);
    FillPic(board, RGB(120, 90, 60));
    sprite = NewPicNum();
    CreateWorkspace(sprite, 36, 36);
    mask = NewPicNum();
    CreateWorkspace(mask, 36, 36);
    FillPic(sprite, 0);
    FillPic(mask, RGB(255, 255, 255));
    // The figure is a 20 x 20 square (8 to 27 each way). The mask is black exactly there and white
    // elsewhere.
    for (int y = 8; y < 28; ++y)
      for (int x = 8; x < 28; ++x) {
        PicImage(sprite)->setPixel(x, y, qRgb(250, 250, 250));
        PicImage(mask)->setPixel(x, y, qRgb(0, 0, 0));
      }
  }
  ~Scene() { StopGDIEngine(); }
};

void BM_ComposeAndPresentFrame(benchmark::State& state) {
  Scene s;
  const int back = ViewportPic(s.view);
  for (auto _ : state) {
    BlitPic(s.board, 0, 0, 600, 600, back, 0, 0, SRCCOPY);
    // Figures stand 35 pixels apart, so neighbours overlap by one pixel and the last, starting at
    // 560, ends within the 600.
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 17; ++x) BlitMasked(s.sprite, 0, 0, 36, 36, s.mask, 0, 0, back, x * 35, y * 35);
    FlipViewport(s.view);
  }
}
BENCHMARK(BM_ComposeAndPresentFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentSmallChange(benchmark::State& state) {
  Scene s;
  const int back = ViewportPic(s.view);
  // Presents the whole buffer once before timing, so the loop measures only the repeated 36 x 36
  // corner.
  FlipViewport(s.view);
  for (auto _ : state) {
    BlitMasked(s.sprite, 0, 0, 36, 36, s.mask, 0, 0, back, 0, 0);
    FlipViewport(s.view);
  }
}
BENCHMARK(BM_PresentSmallChange)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which picks its platform then. A value already
  // in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  StartGamesEngine(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  StopGamesEngine();
  return 0;
}
