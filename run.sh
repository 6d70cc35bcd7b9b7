#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game; arguments go to the program.
set -euo pipefail
# A saved game named by a relative path is the caller's: it is made absolute before the
# folder changes. The program joins its arguments with blanks into one name, less its
# switches, so the name's first word is the one to anchor.
args=()
named=""
for a in "$@"; do
  case "$a" in
    /fps | /log[0-5]) ;;
    *)
      if [ -z "$named" ] && [ -n "$a" ]; then
        named=1
        case "$a" in /*) ;; *) a="$PWD/$a" ;; esac
      fi
      ;;
  esac
  args+=("$a")
done
cd "$(dirname "$0")"
scripts/deps.sh
# Only the program and what it needs next to it (pack, help, read-me): ./test.sh builds the rest.
OV_BUILD_TARGET=ostrevale scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/bin/ostrevale ${args[@]+"${args[@]}"}
