// The command-line matcher on a 64-character name: plain patterns and runs of stars whose
// last character never comes. The time should grow with the stars at most linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "app/wildmatch.h"

static void BM_StarsThenMissingChar(benchmark::State& state) {
  const std::string name(64, 'A');
  const std::string pattern = std::string(static_cast<std::size_t>(state.range(0)), '*') + "B";
  for (auto _ : state) benchmark::DoNotOptimize(WildMatch(pattern, name));
}
BENCHMARK(BM_StarsThenMissingChar)->Arg(1)->Arg(7)->Arg(9)->Arg(16)->Arg(64);

static void BM_AlternatingStars(benchmark::State& state) {
  const std::string name(64, 'A');
  std::string pattern;
  for (int i = 0; i < state.range(0); ++i) pattern += "*A";
  pattern += 'B';
  for (auto _ : state) benchmark::DoNotOptimize(WildMatch(pattern, name));
}
BENCHMARK(BM_AlternatingStars)->Arg(4)->Arg(16)->Arg(32);

static void BM_PlainName(benchmark::State& state) {
  const std::string name = "MY EVENING GAME.OVC";
  for (auto _ : state) benchmark::DoNotOptimize(WildMatch("MY*GAME.OV?", name));
}
BENCHMARK(BM_PlainName);

BENCHMARK_MAIN();
