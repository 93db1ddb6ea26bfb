# Windows stage, part 4: the dialogs under Xvfb.
# On a virtual display, driven with xdotool as a user would and
# read back by testing/dialog_probe: Esc in the file dialog cancels; a typed
# path converts and the summary box shows exactly the summary.
start_xvfb "$work" || fail "Xvfb starts"
# A new Wine server for the display.
timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
timeout 10 /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
wine 60 wineboot >/dev/null 2>&1
summary_title="Ostrafel $(project_version)  p.wendlo 8.8.23"
# start ARGS...: `wine 60 ARGS...` in the background as $run, its exit code
# into $work/code when it ends (set -e would end the subshell before an
# `echo $?` after a failing command).
start() {
  rm -f "$work/code"
  (wine 60 "$@" > /dev/null 2>&1 && echo 0 || echo $?) > "$work/code" &
  run=$!
}
dialog_dir=$work/dialogs
mkdir "$dialog_dir"
cp "$ostrafel_root/examples/curve.x3d" "$dialog_dir/"

# Cancel with Esc.
start "$exe"
chooser=
wait_window 10 '^open x3d file$' && chooser=$window
check "the file dialog opens, titled \"open x3d file\"" test -n "$chooser"
wine 20 "$probe" chooser 'open x3d file' > "$work/chooser" 2>/dev/null || true
check "it shows the filter \"x3d (*.x3d)\"" grep -qx 'type: x3d (\*\.x3d)' "$work/chooser"
check "and the initial name file.x3d" grep -qx 'name: file\.x3d' "$work/chooser"
wine 20 "$probe" comctl 'open x3d file' > "$work/comctl" 2>/dev/null || true
check "the common-controls 6.0 COMCTL32.dll is loaded" \
  grep -qi 'winsxs\\amd64_microsoft\.windows\.common-controls_6595b64144ccf1df_6\.0\..*\\comctl32\.dll' \
  "$work/comctl"
screenshot windows-chooser
[ -n "$chooser" ] && focus_window && timeout 10 xdotool key Escape || true
wine 20 "$probe" box 'Info:' > "$work/box" 2>/dev/null || true
check "Esc shows \"canceled\" under \"Info:\"" test "$(cat "$work/box")" = canceled
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "the canceled run exits 0" test "$(cat "$work/code")" = 0
check "and writes nothing" test "$(ls "$dialog_dir")" = curve.x3d

# A typed path converts.
start "$exe"
chooser=
wait_window 10 '^open x3d file$' && chooser=$window
if [ -n "$chooser" ] && focus_window; then
  # Wine's dialog refuses "/" in a typed name: the Windows form goes in.
  timeout 10 xdotool key ctrl+a || true
  timeout 30 xdotool type --delay 10 "$(windows_path "$dialog_dir/curve.x3d")" || true
  timeout 10 xdotool key Return || true
fi
wait_window 10 "^${summary_title//./\\.}\$" || true
sleep 0.5  # drawn, for the picture
screenshot windows-summary
wine 20 "$probe" box "$summary_title" > "$work/box" 2>/dev/null || true
printf 'curve.inc created \r2  points\r-   array added\r-   prism added\r-   lathe added\r-   cubic sweep added\r-   linear sweep added\r-   spheres added\r-   cones added\r' \
  > "$work/summary"
# After the summary and an empty line, curve's warnings, as the Linux
# program prints them.
mkdir -p "$work/warned"
cp "$ostrafel_root/examples/curve.x3d" "$work/warned/"
"$native" "$work/warned/curve.x3d" > /dev/null 2> "$work/warned.err" || true
{ cat "$work/summary"; printf '\r'; without "ostrafel: warning: $work/warned/curve.x3d: " "$work/warned.err" |
  sed 's/^/warning: /' | tr '\n' '\r'; } > "$work/expected"
check "curve has warnings" test -s "$work/warned.err"
check "the summary box shows exactly the summary, then the warnings" cmp -s "$work/box" "$work/expected"
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "the converting run exits 0" test "$(cat "$work/code")" = 0
cp "$ostrafel_root/examples/curve.x3d" "$work/curve.x3d"
"$native" "$work/curve.x3d" > /dev/null 2>&1
check "its include is the Linux program's" cmp -s "$dialog_dir/curve.inc" "$work/curve.inc"
