#!/usr/bin/env bash
# Starts the built program under a virtual X display with the openbox window manager, plays
# the first steps of a game with synthetic mouse clicks and key presses, and saves PNG
# screenshots of its window along the way, for people to look at (not a test).
#   scripts/screenshot.sh [output-folder] [program arguments...]
# Program arguments are passed on (e.g. /fps). Needs xvfb, imagemagick and x11-utils:
# scripts/deps.sh --screenshots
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

# Synthetic input through the XTEST extension: "click X Y BUTTON" or "key KEYSYM".
cat >"$scratch/xinput.py" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xt = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
d = ctypes.c_void_p(x11.XOpenDisplay(None))
if not d:
    sys.exit("no display")
if sys.argv[1] == "click":
    x, y, b = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    xt.XTestFakeMotionEvent(d, -1, x, y, 0); x11.XFlush(d); time.sleep(0.15)
    xt.XTestFakeButtonEvent(d, b, 1, 0); x11.XFlush(d); time.sleep(0.08)
    xt.XTestFakeButtonEvent(d, b, 0, 0); x11.XFlush(d)
else:
    code = x11.XKeysymToKeycode(d, ctypes.c_ulong(x11.XStringToKeysym(sys.argv[2].encode())))
    xt.XTestFakeKeyEvent(d, code, 1, 0); x11.XFlush(d); time.sleep(0.05)
    xt.XTestFakeKeyEvent(d, code, 0, 0); x11.XFlush(d)
x11.XCloseDisplay(d)
PY

# Without python3 only the title screen is shot: the clicks need it.
command -v python3 >/dev/null || { echo "no python3: no clicks, title screen only" >&2; : >"$scratch/no-input"; }

HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
BOARD_X="${BOARD_X:-4}" BOARD_Y="${BOARD_Y:-63}" \
xvfb-run -a -s "-screen 0 1024x800x24" bash -c '
  set -u
  out="$1"; shift
  prog="$1"; shift
  xin="$1"; shift
  # A window manager draws the frames and title bars a person sees.
  if command -v openbox >/dev/null; then openbox --sm-disable >/dev/null 2>&1 & sleep 1; fi
  "$prog" "$@" >"$out/program.log" 2>&1 &
  pid=$!
  win=""
  find_window() {
    win=$(xwininfo -root -tree 2>/dev/null | awk "/\"Ostrevale\"/ {print \$1; exit}")
  }
  shot() {
    find_window
    if [ -n "$win" ]; then
      /usr/bin/import -window "$win" "$out/$1.png" 2>/dev/null || /usr/bin/import -window root "$out/$1.png"
    else
      /usr/bin/import -window root "$out/$1.png"
    fi
    echo "saved $out/$1.png"
  }
  shotroot() { /usr/bin/import -window root "$out/$1.png"; echo "saved $out/$1.png"; }
  # Click the centre of board square (X, Y) with a button (1 left, 3 right).
  square() {
    find_window
    [ -n "$win" ] || return 0
    local ax ay
    ax=$(xwininfo -id "$win" | awk "/Absolute upper-left X/ {print \$4}")
    ay=$(xwininfo -id "$win" | awk "/Absolute upper-left Y/ {print \$4}")
    python3 "$xin" click $((ax + BOARD_X + $1 * 35 + 20)) $((ay + BOARD_Y + $2 * 35 + 20)) "$3"
    sleep 1
  }
  sleep 3; shot 01-title
  if [ -e "${xin%/*}/no-input" ]; then kill "$pid"; wait "$pid" 2>/dev/null; exit 0; fi
  square 0 0 1; square 0 0 1; sleep 1
  shotroot 02-new-game-dialog
  python3 "$xin" key Return; sleep 2
  shot 03-board
  sleep 11; shot 04-hint
  square 8 13 1; shot 05-pawn-selected
  square 8 11 1; shot 06-target-chosen
  square 8 11 3; sleep 1; shot 07-move-made
  square 3 8 1; square 5 8 1; square 5 8 3; sleep 1; shot 08-second-move
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$out" "$prog" "$scratch/xinput.py" "$@"
