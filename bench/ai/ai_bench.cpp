// GetAImove on the start position and on a busy mid-game board, at log level 0. Reports the
// time per call and the moves evaluated per second. Built with OV_WITH_DISPLAY it runs with
// the main window's progress display (offscreen unless a display is asked for).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ai/ai.h"
#include "engine/games/games.h"
#include "platform/apppath.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/workfolder.h"

#ifdef OV_WITH_DISPLAY
#include <QApplication>

#include "app/frmmain.h"
#include "app/shellservices.h"
#endif

namespace {

void StartPosition() {
  static const ovtest::WorkFolder folder("ostrevale_aibench");
  AppPath = folder.path;
  ResetGameState();
  ovtest::LoadStartPosition(OV_PACK_PATH, folder.path + "temp");
  PlayerType.Fill(PlayerBalanced);
  CurrentTeam = TeamWhite;
  GameType = 1;
}

// The pieces of all four teams out and mixed on the battlefield, within reach of each other.
void MidGame() {
  StartPosition();
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) Board(x, y).Team = Board(x, y).Piece = 0;
  struct Pc {
    int x, y, team, piece;
  };
  const Pc pieces[] = {
      // White
      {6, 12, 1, 1}, {7, 11, 1, 1}, {9, 11, 1, 1}, {10, 12, 1, 1}, {11, 13, 1, 1}, {8, 9, 1, 5}, {5, 10, 1, 5},
      {7, 8, 1, 3}, {10, 10, 1, 3}, {4, 11, 1, 4}, {12, 9, 1, 4}, {9, 7, 1, 6}, {8, 14, 1, 7}, {8, 16, 1, 2},
      // Blue
      {4, 6, 2, 1}, {5, 7, 2, 1}, {5, 9, 2, 1}, {3, 10, 2, 1}, {6, 5, 2, 5}, {2, 9, 2, 5}, {6, 8, 2, 3},
      {4, 9, 2, 3}, {5, 5, 2, 4}, {2, 7, 2, 4}, {6, 6, 2, 6}, {1, 8, 2, 7}, {0, 8, 2, 2},
      // Black
      {8, 4, 3, 1}, {9, 5, 3, 1}, {11, 5, 3, 1}, {7, 3, 3, 1}, {10, 6, 3, 5}, {9, 1, 3, 5}, {8, 6, 3, 3},
      {11, 4, 3, 3}, {7, 5, 3, 4}, {10, 2, 3, 4}, {10, 8, 3, 6}, {8, 2, 3, 7}, {8, 0, 3, 2},
      // Red
      {12, 7, 4, 1}, {11, 8, 4, 1}, {12, 10, 4, 1}, {13, 6, 4, 1}, {11, 10, 4, 5}, {14, 7, 4, 5}, {11, 7, 4, 3},
      {12, 11, 4, 3}, {12, 5, 4, 4}, {14, 9, 4, 4}, {10, 9, 4, 6}, {15, 8, 4, 7}, {16, 8, 4, 2},
  };
  for (const Pc& p : pieces) ovtest::Put(p.x, p.y, p.team, p.piece);
  CastleRight.Fill(VFalse);
}

void Choose(benchmark::State& state) {
  Randomize(1);
  long long evaluated = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetAImove());
    evaluated += MoveCount;
  }
  state.counters["moves"] = MoveCount;
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(evaluated), benchmark::Counter::kIsRate);
}

void BM_GetAImove_Start(benchmark::State& state) {
  StartPosition();
  CurrentTeam = static_cast<int>(state.range(0));
  Choose(state);
}

void BM_GetAImove_MidGame(benchmark::State& state) {
  MidGame();
  CurrentTeam = static_cast<int>(state.range(0));
  Choose(state);
}

}  // namespace

BENCHMARK(BM_GetAImove_Start)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetAImove_MidGame)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  LogLevel = 0;
  InitAI();
#ifdef OV_WITH_DISPLAY
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  InstallShellServices();
  MainForm().show();
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef OV_WITH_DISPLAY
  // The window goes while the application it belongs to is still there.
  DestroyMainForm();
#endif
  return 0;
}
