#!/usr/bin/env bash
# scripts/fuzz.sh [seconds]: builds the libFuzzer targets with clang (build-fuzz/) and runs each
# for the given time (15 s by default), from a copy of its seeds in fuzz/corpus/<name>/. A
# machine without clang skips them with a message; any crash, leak, hang or UB fails.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-15}"
cxx=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null 2>&1; then cxx="$c"; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found, the fuzz targets are skipped (scripts/deps.sh --tests installs clang-14)"
  exit 0
fi
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVALE_FUZZ=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for bin in build-fuzz/fuzz/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name="${bin##*/fuzz_}"
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  if [ -d "fuzz/corpus/$name" ]; then cp -f fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true; fi
  echo "fuzz: $name for ${secs} s"
  "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/fuzz/$name-" "$work" 2>"build-fuzz/fuzz/$name.log" ||
    { tail -n 60 "build-fuzz/fuzz/$name.log"; echo "fuzz: $name failed"; exit 1; }
  grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz/$name.log" | sed "s/^/fuzz: $name /"
done
