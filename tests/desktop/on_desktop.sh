#!/bin/sh
# on_desktop.sh <test binary> [arguments...]: runs a test binary on a virtual X display of its
# own (Xvfb picks a free display number, so parallel runs never meet) under the openbox window
# manager. Listing the tests needs no display. Where no X server can start, the binary runs
# without one and its tests skip, saying why. OV_DESKTOP_LOG=1 prints the logs of the X server
# and the window manager at the end.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
dir=$(mktemp -d) || exit 1
xpid=""
wmpid=""
cleanup() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  [ -n "${OV_DESKTOP_LOG:-}" ] && cat "$dir"/*.log >&2
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
why="Xvfb is not installed (scripts/deps.sh --tests installs it)"
if command -v Xvfb >/dev/null 2>&1; then
  # OV_DESKTOP_SCREEN gives another screen size (800x600, say).
  Xvfb -displayfd 3 -screen 0 "${OV_DESKTOP_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  n=0
  while [ ! -s "$dir/display" ] && kill -0 "$xpid" 2>/dev/null && [ $n -lt 200 ]; do
    sleep 0.05
    n=$((n + 1))
  done
  why="Xvfb did not start: $(tail -n 2 "$dir/xvfb.log" | tr '\n' ' ')"
fi
if [ -s "$dir/display" ]; then
  DISPLAY=":$(head -n 1 "$dir/display")"
  QT_QPA_PLATFORM=xcb
  export DISPLAY QT_QPA_PLATFORM
  unset WAYLAND_DISPLAY
  if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wmpid=$!
    # A window shown before the manager runs is taken over while it is being drawn. The wait
    # ends as soon as it runs; a loaded machine can take seconds to start it.
    if command -v xprop >/dev/null 2>&1; then
      n=0
      while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && kill -0 "$wmpid" 2>/dev/null &&
        [ $n -lt 600 ]; do
        sleep 0.05
        n=$((n + 1))
      done
    fi
  fi
else
  OV_NO_X_SERVER="no X server could start here: $why"
  export OV_NO_X_SERVER
  unset DISPLAY
fi
"$@"
