#!/usr/bin/env bash
# scripts/build.sh <build-folder> [cmake options...]: configures and builds everything, or only
# the target named by OV_BUILD_TARGET and what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
cmake -S . -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${OV_BUILD_TARGET:+--target "$OV_BUILD_TARGET"}
