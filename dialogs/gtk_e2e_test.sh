#!/usr/bin/env bash
# The dialog run of the Linux program on a virtual display (Xvfb), driven
# with xdotool as a user would: choose the example in the GTK file chooser
# and dismiss the summary; press Esc in the chooser and dismiss "Info:"; and
# without a display, answer on the terminal instead.
#
# usage: gtk_e2e_test.sh OSTRAFEL
# OSTRAFEL_SCREENSHOTS=DIR keeps a picture of each dialog in DIR.
# Exits 77 (skipped) when Xvfb or xdotool is missing, saying which. Every wait has a
# timeout, so the test fails instead of hanging.
set -u
source "$(dirname "$0")/../tools/lib.sh"
ostrafel=$(realpath "$1")
example=$ostrafel_root/examples/curve.x3d
need_tool Xvfb xvfb || exit 77
need_tool xdotool xdotool || exit 77
[ -z "${OSTRAFEL_SCREENSHOTS:-}" ] || need_tool import imagemagick || exit 1

dir=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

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
start_xvfb "$dir" || { fail "Xvfb starts"; checks_end; }
export HOME=$dir/home GSETTINGS_BACKEND=memory
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
export XDG_RUNTIME_DIR=$dir/runtime
unset GTK_USE_PORTAL WAYLAND_DISPLAY
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# What the command line writes for the same input is the expected include.
mkdir "$dir/expected"
cp "$example" "$dir/expected/curve.x3d"
env -u DISPLAY timeout 30 "$ostrafel" "$dir/expected/curve.x3d" >/dev/null
check "the command line converts the example without a display" test -s "$dir/expected/curve.inc"

# Choose the example: type its path into the chooser's location entry.
mkdir "$dir/chosen"
cp "$example" "$dir/chosen/curve.x3d"
start_dialog_run "$dir/chosen"
check "the chooser \"open x3d file\" appears" wait_window 20 '^open x3d file$'
press ctrl+l
xdotool type --delay 20 "$dir/chosen/curve.x3d"
screenshot chooser
press Return
title="Ostrafel $(project_version)  p.wendlo 8.8.23"
check "the summary \"$title\" appears" wait_window 20 "^${title//./\\.}\$"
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
check "without a session bus the chooser appears" wait_window 20 '^open x3d file$'
press ctrl+l
xdotool type --delay 20 "$dir/nobus/curve.x3d"
press Return
check "without a session bus the summary appears" \
  wait_window 20 "^${title//./\\.}\$"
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
check "the chooser appears again" wait_window 20 '^open x3d file$'
press Escape
check "the message \"Info:\" appears" wait_window 20 '^Info:$'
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
check "without a display the summary is printed" grep -qxF "$title" "$dir/out"
check "without a display the include has the same bytes" \
  cmp -s "$dir/terminal/curve.inc" "$dir/expected/curve.inc"
check "without a display nothing goes to standard error" test ! -s "$dir/err"

checks_end
