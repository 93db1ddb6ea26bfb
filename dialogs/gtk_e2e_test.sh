#!/usr/bin/env bash
# The dialog run of the Linux program on a virtual display (Xvfb), driven
# with xdotool as a user would: choose the example in the GTK file chooser
# and dismiss the summary; press Esc in the chooser and dismiss "Info:"; and
# without a display, answer on the terminal instead.
#
# usage: gtk_e2e_test.sh OSTRAFEL [DESKTOP_DIALOGS_TEST]
#   DESKTOP_DIALOGS_TEST, when given, is run on the same display first.
# OSTRAFEL_SCREENSHOTS=DIR keeps a picture of each dialog in DIR.
# Exits 77 (skipped) when Xvfb or xdotool is missing. Every wait has a
# timeout, so the test fails instead of hanging.
set -u
ostrafel=$(realpath "$1")
unit_test=${2:+$(realpath "$2")}
here=$(cd "$(dirname "$0")" && pwd)
example=$here/../examples/curve.x3d
shots=${OSTRAFEL_SCREENSHOTS:-}
for tool in Xvfb xdotool timeout; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -z "$shots" ] || command -v import >/dev/null || { echo "import (imagemagick) is missing"; exit 1; }

dir=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
wait_for() {  # wait_for SECONDS COMMAND...: polls every 0.1 s
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
window=
find_window() {  # find_window TITLE-REGEX: sets $window to a shown window
  window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
no_window() {  # no_window TITLE-REGEX: no such window is shown
  [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]
}
screenshot() {  # screenshot NAME
  [ -z "$shots" ] || { mkdir -p "$shots" && import -window root "$shots/$1.png"; }
}
press() {  # press KEY...: to the window found last
  xdotool windowfocus --sync "$window" && xdotool key --delay 50 "$@"
}
start_dialog_run() {  # start_dialog_run FOLDER: the program without arguments
  (cd "$1" && exec timeout 30 "$ostrafel" >"$dir/out" 2>"$dir/err") &
  app_pid=$!
}
end_of_run() {  # sets $code to the program's exit code
  wait "$app_pid"; code=$?
  app_pid=
}

# A display of its own, and a home without the user's settings.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
if ! wait_for 15 grep -qs . "$dir/display"; then
  echo "FAIL Xvfb did not start"; cat "$dir/xvfb.log"; exit 1
fi
export DISPLAY=:$(head -n 1 "$dir/display")
export HOME=$dir/home GSETTINGS_BACKEND=memory
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
export XDG_RUNTIME_DIR=$dir/runtime
unset GTK_USE_PORTAL WAYLAND_DISPLAY
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

if [ -n "$unit_test" ]; then
  check "the GTK dialogs' unit tests pass on the display" timeout 120 "$unit_test"
fi

# What the command line writes for the same input is the expected include.
mkdir "$dir/expected"
cp "$example" "$dir/expected/curve.x3d"
env -u DISPLAY timeout 30 "$ostrafel" "$dir/expected/curve.x3d" >/dev/null
check "the command line converts the example without a display" test -s "$dir/expected/curve.inc"

# Choose the example: type its path into the chooser's location entry.
mkdir "$dir/chosen"
cp "$example" "$dir/chosen/curve.x3d"
start_dialog_run "$dir/chosen"
check "the chooser \"open x3d file\" appears" wait_for 20 find_window '^open x3d file$'
press ctrl+l
xdotool type --delay 20 "$dir/chosen/curve.x3d"
screenshot chooser
press Return
check "the summary \"Ostrafel 0.5  p.wendlo 8.8.23\" appears" \
  wait_for 20 find_window '^Ostrafel 0\.5  p\.wendlo 8\.8\.23$'
check "the chooser is gone" no_window '^open x3d file$'
check "the include has the bytes the command line writes" \
  cmp -s "$dir/chosen/curve.inc" "$dir/expected/curve.inc"
screenshot summary
press Return
end_of_run
check "the run exits 0" test "$code" = 0
check "the summary is gone" no_window '^Ostrafel'
check "the folder holds the input and its include only" \
  test "$(ls -A "$dir/chosen" | tr '\n' ' ')" = "curve.inc curve.x3d "
check "nothing is printed on the terminal" test ! -s "$dir/out" -a ! -s "$dir/err"
[ -s "$dir/err" ] && sed 's/^/  stderr: /' "$dir/err"

# Without a D-Bus session (as over SSH with X forwarding) and without a
# settings backend chosen, the desktop's settings store cannot be reached:
# the run still prints nothing.
mkdir "$dir/nobus"
cp "$example" "$dir/nobus/curve.x3d"
(cd "$dir/nobus" && exec env -u GSETTINGS_BACKEND -u DBUS_SESSION_BUS_ADDRESS \
   timeout 30 "$ostrafel" >"$dir/out" 2>"$dir/err") &
app_pid=$!
check "without a session bus the chooser appears" wait_for 20 find_window '^open x3d file$'
press ctrl+l
xdotool type --delay 20 "$dir/nobus/curve.x3d"
press Return
check "without a session bus the summary appears" \
  wait_for 20 find_window '^Ostrafel 0\.5  p\.wendlo 8\.8\.23$'
press Return
end_of_run
check "without a session bus the run exits 0" test "$code" = 0
check "without a session bus the include has the same bytes" \
  cmp -s "$dir/nobus/curve.inc" "$dir/expected/curve.inc"
check "without a session bus nothing is printed on the terminal" test ! -s "$dir/out" -a ! -s "$dir/err"
[ -s "$dir/err" ] && sed 's/^/  stderr: /' "$dir/err" | head -5

# Esc in the chooser cancels.
mkdir "$dir/canceled"
cp "$example" "$dir/canceled/curve.x3d"
start_dialog_run "$dir/canceled"
check "the chooser appears again" wait_for 20 find_window '^open x3d file$'
press Escape
check "the message \"Info:\" appears" wait_for 20 find_window '^Info:$'
check "the chooser is gone after Esc" no_window '^open x3d file$'
screenshot info
press Return
end_of_run
check "the canceled run exits 0" test "$code" = 0
check "no file is written" test "$(ls -A "$dir/canceled")" = curve.x3d
check "nothing is printed on the terminal after a cancel" test ! -s "$dir/out" -a ! -s "$dir/err"

# Without a display the same run asks on the terminal.
mkdir "$dir/terminal"
cp "$example" "$dir/terminal/curve.x3d"
printf '%s\n' "$dir/terminal/curve.x3d" |
  (cd "$dir/terminal" && env -u DISPLAY timeout 30 "$ostrafel" >"$dir/out" 2>"$dir/err")
code=$?
check "without a display the run exits 0" test "$code" = 0
check "without a display the chooser's title is printed" test "$(head -n 1 "$dir/out")" = "open x3d file"
check "without a display the summary is printed" grep -qx 'Ostrafel 0.5  p.wendlo 8.8.23' "$dir/out"
check "without a display the include has the same bytes" \
  cmp -s "$dir/terminal/curve.inc" "$dir/expected/curve.inc"
check "without a display nothing goes to standard error" test ! -s "$dir/err"

[ "$failures" = 0 ] && echo "all passed" || echo "$failures failed"
test "$failures" = 0
