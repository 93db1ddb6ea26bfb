# Windows stage, part 6: the program for POV-Ray 3.7.
# The zip's copy ostrafel-povray37.exe, started as a Windows user starts it
# (a double-click: the dialog run; files dropped onto it), writes the
# include of --povray 3.7; the zip's examples\preview.pov renders that
# include in POV-Ray 3.7 and 3.8, and the default one in 3.8, as written.
p37=$work/povray37
mkdir -p "$p37/examples"
cp "$exe" "$p37/ostrafel-povray37.exe"
cp "$ostrafel_root/examples/vase.x3d" "$ostrafel_root/examples/preview.pov" "$p37/examples/"
mkdir -p "$work/linux37"
cp "$ostrafel_root/examples/vase.x3d" "$ostrafel_root/examples/curve.x3d" "$work/linux37/"
"$native" --povray 3.7 "$work/linux37/vase.x3d" "$work/linux37/curve.x3d" > /dev/null 2>&1 || true

start "$p37/ostrafel-povray37.exe"
chooser=
wait_window 10 '^open x3d file$' && chooser=$window
check "ostrafel-povray37.exe opens the file dialog" test -n "$chooser"
if [ -n "$chooser" ] && focus_window; then
  timeout 10 xdotool key ctrl+a || true
  timeout 30 xdotool type --delay 10 "$(windows_path "$p37/examples/vase.x3d")" || true
  timeout 10 xdotool key Return || true
fi
wine 20 "$probe" box "$summary_title" > "$work/box" 2>/dev/null || true
check "and shows the summary of vase.inc" test "$(head -c 17 "$work/box")" = "vase.inc created "
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "the dialog run exits 0" test "$(cat "$work/code")" = 0
check "its include is the Linux program's with --povray 3.7" \
  cmp -s "$p37/examples/vase.inc" "$work/linux37/vase.inc"

# A file dropped onto it, as Explorer starts it.
cp "$ostrafel_root/examples/curve.x3d" "$p37/"
start "$launcher" detached "$p37/ostrafel-povray37.exe" "$(windows_path "$p37/curve.x3d")"
wine 20 "$probe" box "$summary_title" > /dev/null 2>&1 || true
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "a file dropped onto it gets the include of --povray 3.7" cmp -s "$p37/curve.inc" "$work/linux37/curve.inc"

# The zip's preview scene, as written, in POV-Ray 3.7 and 3.8.
source "$ostrafel_root/tools/povray_check.sh"
povray38=${OSTRAFEL_POVRAY38:-$(dirname "$ostrafel_root")/shared/tools/povray-3.8/povray38}
# preview_renders VERSION FOLDER: POV-Ray VERSION renders the preview there.
preview_renders() {
  (OSTRAFEL_SKIP_LOG= povray_setup "$1" "$povray38" "$work/pov$1" > /dev/null || exit $?
    cd "$2" && "${povray[@]}" +Iexamples/preview.pov +Lexamples +Opreview.png +W240 +H75 -D -V -GA \
      +GFfatal.txt > /dev/null 2>&1)
}
for version in 3.7 3.8; do
  code=0
  preview_renders "$version" "$p37" || code=$?
  if [ "$code" = 77 ]; then
    skip "the zip's preview.pov in POV-Ray $version: that POV-Ray cannot run here"
  else
    check "the zip's preview.pov renders the include of ostrafel-povray37.exe in POV-Ray $version (exit $code)" \
      test "$code" = 0
  fi
done
mkdir -p "$work/default38/examples"
cp "$ostrafel_root/examples/vase.x3d" "$ostrafel_root/examples/preview.pov" "$work/default38/examples/"
wine 60 "$exe" "$(windows_path "$work/default38/examples/vase.x3d")" > /dev/null 2>&1 || true
code=0
preview_renders 3.8 "$work/default38" || code=$?
if [ "$code" = 77 ]; then
  skip "the zip's preview.pov with the default include in POV-Ray 3.8: that POV-Ray cannot run here"
else
  check "and that of ostrafel.exe in POV-Ray 3.8 (exit $code)" test "$code" = 0
fi
