#!/usr/bin/env bash
# scripts/deps.sh [--tests] [--screenshots]: installs the Debian packages that are missing.
# Without options only what building and playing the game needs; --tests adds what the whole
# suite needs (benchmarks, a virtual X display with a window manager, clang for the fuzzers);
# --screenshots adds imagemagick.
set -euo pipefail
pkgs=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-multimedia-dev
      libzip-dev zlib1g-dev libglib2.0-dev fonts-dejavu-core fonts-liberation2 libgl-dev)
for opt in "$@"; do
  case "$opt" in
    --tests) pkgs+=(libbenchmark-dev libxcb1-dev xvfb openbox x11-utils clang-14 libclang-rt-14-dev) ;;
    --screenshots) pkgs+=(imagemagick xvfb openbox x11-utils) ;;
    *) echo "deps.sh: unknown option $opt" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
