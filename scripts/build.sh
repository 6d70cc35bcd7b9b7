#!/usr/bin/env bash
# scripts/build.sh <build-folder> [cmake options...]: configures and builds everything, or only
# the target named by OV_BUILD_TARGET and what it needs. What the build tool says is shown only
# where it does something (compiles, links, warns, fails); its lines about targets that are
# already up to date are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
echo "Building ${OV_BUILD_TARGET:-everything} in $dir ..." >&2
cmake -S . -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${OV_BUILD_TARGET:+--target "$OV_BUILD_TARGET"} 2>&1 |
  { grep --line-buffered -v -E '^\[ *[0-9]+%\] (Built target|Automatic (MOC|RCC|UIC) for target) ' || true; }
