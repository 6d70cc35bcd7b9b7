#!/bin/sh
# on_desktop.sh <test binary> [arguments...]: runs a test binary on a virtual X display of its
# own (Xvfb picks a free display number, so parallel runs never meet) under the openbox window
# manager. Listing the tests needs no display. Where no X server can start, the binary runs
# without one and its tests skip, saying why. Where the window manager does not come up, the
# run fails with the logs of the X server and the window manager. OV_DESKTOP_LOG=1 prints
# those logs at the end of every run.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
# How long the X server and the window manager may take to start (OV_DESKTOP_START_SECONDS):
# generous, because a loaded machine can take many seconds; each wait ends as soon as what it
# waits for is there.
limit=${OV_DESKTOP_START_SECONDS:-60}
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
# waits <pid> <command...>: runs the command every 50 ms until it succeeds (0), the process
# ends (1) or the time set in $end runs out (2).
waits() {
  pid=$1
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$(date +%s)" -lt "$end" ] || return 2
    sleep 0.05
  done
}
fail() {
  echo "on_desktop.sh: $1" >&2
  for log in "$dir"/xvfb.log "$dir"/openbox.log; do
    [ -f "$log" ] || continue
    echo "--- $(basename "$log"):" >&2
    cat "$log" >&2
  done
  exit 1
}
why="Xvfb is not installed (scripts/deps.sh --tests installs it)"
if command -v Xvfb >/dev/null 2>&1; then
  # OV_DESKTOP_SCREEN gives another screen size (800x600, say).
  Xvfb -displayfd 3 -screen 0 "${OV_DESKTOP_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  end=$(($(date +%s) + limit))
  waits "$xpid" test -s "$dir/display"
  case $? in
    1) why="Xvfb did not start: $(tail -n 2 "$dir/xvfb.log" | tr '\n' ' ')" ;;
    2) fail "Xvfb gave no display within $limit seconds" ;;
  esac
fi
if [ -s "$dir/display" ]; then
  DISPLAY=":$(head -n 1 "$dir/display")"
  QT_QPA_PLATFORM=xcb
  export DISPLAY QT_QPA_PLATFORM
  unset WAYLAND_DISPLAY
  command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (scripts/deps.sh --tests installs it)"
  command -v xprop >/dev/null 2>&1 || fail "xprop is not installed (scripts/deps.sh --tests installs x11-utils)"
  # A window shown before the manager runs is taken over while it is being drawn: the tests
  # start once it has said on the root window that it runs. While another X server that had
  # the same display number is ending, the new one can refuse its first client: openbox is
  # started again then, within the same time.
  wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  end=$(($(date +%s) + limit))
  while :; do
    openbox --sm-disable >>"$dir/openbox.log" 2>&1 &
    wmpid=$!
    waits "$wmpid" wm_runs
    case $? in
      0) break ;;
      1)
        wait "$wmpid" 2>/dev/null
        wmpid=""
        kill -0 "$xpid" 2>/dev/null || fail "Xvfb ended before openbox set _NET_SUPPORTING_WM_CHECK"
        [ "$(date +%s)" -lt "$end" ] || fail "openbox ended before it set _NET_SUPPORTING_WM_CHECK"
        sleep 0.2
        ;;
      2) fail "openbox did not set _NET_SUPPORTING_WM_CHECK within $limit seconds" ;;
    esac
  done
else
  OV_NO_X_SERVER="no X server could start here: $why"
  export OV_NO_X_SERVER
  unset DISPLAY
fi
"$@"
