#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Only the program and what it needs next to it (pack, help, read-me): ./test.sh builds the rest.
OV_BUILD_TARGET=ostrevale scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/bin/ostrevale "$@"
