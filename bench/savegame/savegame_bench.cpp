// Saving and loading a busy mid-game through the game-file packer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/apppath.h"
#include "rules/dungeons.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/workfolder.h"

namespace {
std::string g_file;

void SetUpGame() {
  ResetGameState();
  ResetSharedState();
  GameName = "Benchmark game";
  RoundNumber = 40;
  PlayerType(1) = PlayerBalanced;
  ovtest::LayOutRegions();
  // Fills about a quarter of the playable squares by a fixed rule, so every run saves the same
  // board. Square (1, 3) gives 7 + 9 = 16, a multiple of 4, and gets team 1, piece 4. The regions
  // must be laid out first, as they are tested here.
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Region != RegionOff && (x * 7 + y * 3) % 4 == 0)
        ovtest::Put(x, y, 1 + (x + y) % 4, 1 + (x * y) % 7);
  // The two teams always differ, the second being the next one round, and the pieces run from 3 to
  // 7.
  for (int i = 0; i < 24; ++i) AddPieceToDungeon(1 + i % 4, 1 + (i + 1) % 4, 3 + i % 5);
  for (int i = 0; i < 3; ++i) AddHistoricMove(8, 13, 8, 11 - i, 1 + i, i == 1);
}

// Either benchmark may be run alone, so both call this. Only the first call builds the game and
// writes the file that loading needs.
void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  static const ovtest::WorkFolder folder;  // removed at exit
  AppPath = folder.path;
  g_file = AppPath + "bench.ovc";
  SetUpGame();
  if (!SaveGame(g_file)) std::abort();
}

void BM_SaveGame(benchmark::State& state) {
  Prepare();
  for (auto _ : state) benchmark::DoNotOptimize(SaveGame(g_file));
}
BENCHMARK(BM_SaveGame);

void BM_LoadGame(benchmark::State& state) {
  Prepare();
  for (auto _ : state) benchmark::DoNotOptimize(LoadGame(g_file));
}
BENCHMARK(BM_LoadGame);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
