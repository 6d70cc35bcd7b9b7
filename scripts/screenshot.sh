#!/usr/bin/env bash
# Starts the built program under a virtual X display and saves PNG screenshots of its window,
# for people to look at (not a test).
#   scripts/screenshot.sh [output-folder] [program arguments...]
# Program arguments are passed on, e.g. a saved game to open straight into play, or /fps.
# Needs xvfb, imagemagick and x11-utils: scripts/deps.sh --screenshots
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/screenshots}"
[ $# -gt 0 ] && shift
prog="$here/build/bin/ostrevale"
[ -x "$prog" ] || { echo "build the program first: $prog is missing" >&2; exit 1; }
for tool in xvfb-run /usr/bin/import xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh --screenshots" >&2; exit 1; }
done
mkdir -p "$out"
# The program gets a scratch home, so its settings and first-run state stay out of yours.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"

HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
xvfb-run -a -s "-screen 0 1024x800x24" bash -c '
  set -u
  out="$1"; shift
  prog="$1"; shift
  "$prog" "$@" >"$out/program.log" 2>&1 &
  pid=$!
  shot() {
    local name="$1" win
    win=$(xwininfo -root -tree 2>/dev/null | awk "/\"Ostrevale/ {print \$1; exit}")
    if [ -n "$win" ]; then
      /usr/bin/import -window "$win" "$out/$name.png" 2>/dev/null || /usr/bin/import -window root "$out/$name.png"
    else
      /usr/bin/import -window root "$out/$name.png"
    fi
    echo "saved $out/$name.png"
  }
  sleep 3; shot start
  sleep 4; shot later
  sleep 12; shot after-hint-delay
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$out" "$prog" "$@"
