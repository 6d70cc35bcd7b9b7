// Move generation for one side as the computer builds its list: the movable pieces first,
// then every target of each, on the start position and on a crowded mid-game board.
#include <benchmark/benchmark.h>

#include "platform/apppath.h"
#include "rules/moves.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/workfolder.h"

namespace {

void LoadStartPosition() {
  // A program folder of its own for the extracted entry, removed at exit.
  static const ovtest::WorkFolder folder;
  AppPath = folder.path;
  ResetGameState();
  ovtest::LoadStartPosition(OV_PACK_PATH, folder.path + "temp");
}

struct Pc {
  int team, piece, x, y;
};

// Most pieces out on the battlefield, a few still at home; every team has pieces in reach
// of the others.
void SetUpMidGame() {
  LoadStartPosition();
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) Board(x, y).Team = Board(x, y).Piece = 0;
  const Pc pieces[] = {
      {1, 1, 5, 12}, {1, 1, 6, 11}, {1, 1, 8, 10}, {1, 1, 10, 11}, {1, 1, 11, 12}, {1, 1, 7, 13}, {1, 5, 7, 9},
      {1, 5, 10, 9}, {1, 3, 6, 10}, {1, 3, 9, 12}, {1, 4, 4, 8},   {1, 4, 12, 12}, {1, 6, 8, 7},  {1, 7, 8, 15},
      {1, 2, 8, 16}, {2, 1, 4, 5},  {2, 1, 5, 6},  {2, 1, 5, 9},   {2, 1, 6, 4},   {2, 1, 3, 10}, {2, 5, 6, 7},
      {2, 5, 2, 7},  {2, 3, 4, 10}, {2, 3, 5, 7},  {2, 4, 2, 6},   {2, 4, 7, 5},   {2, 6, 6, 6},  {2, 7, 1, 8},
      {2, 2, 0, 8},  {3, 1, 9, 4},  {3, 1, 10, 5}, {3, 1, 7, 3},   {3, 1, 11, 6},  {3, 1, 8, 5},  {3, 5, 9, 6},
      {3, 5, 7, 1},  {3, 3, 10, 7}, {3, 3, 11, 4}, {3, 4, 12, 5},  {3, 4, 6, 2},   {3, 6, 9, 8},  {3, 7, 8, 1},
      {3, 2, 8, 0},  {4, 1, 12, 9}, {4, 1, 11, 10}, {4, 1, 13, 7}, {4, 1, 12, 7},  {4, 1, 10, 10}, {4, 5, 11, 8},
      {4, 5, 14, 9}, {4, 3, 12, 11}, {4, 3, 9, 10}, {4, 4, 14, 10}, {4, 4, 12, 4}, {4, 6, 10, 8}, {4, 7, 15, 8},
      {4, 2, 16, 8},
  };
  for (const Pc& p : pieces) ovtest::Put(p.x, p.y, p.team, p.piece);
  CastleRight(1) = CastleRight(3) = VFalse;
  GameType = 1;
}

void AllMovesOfSide(benchmark::State& state) {
  const int team = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ovtest::ListAllMoves(team);
    benchmark::DoNotOptimize(MoveCount);
  }
  state.counters["moves"] = MoveCount;
  state.counters["pieces"] = MoveablePieceCount;
}

void StartPosition(benchmark::State& state) {
  LoadStartPosition();
  AllMovesOfSide(state);
}

void MidGame(benchmark::State& state) {
  SetUpMidGame();
  AllMovesOfSide(state);
}

}  // namespace

BENCHMARK(StartPosition)->DenseRange(1, 4);
BENCHMARK(MidGame)->DenseRange(1, 4);
BENCHMARK_MAIN();
