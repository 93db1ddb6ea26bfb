# Windows stage, part 5: the command line with nowhere to print.
# As started from Explorer (files
# dropped onto the program): each file's message in the box of the dialog
# run; and started from a console, as from cmd.exe, the messages printed
# there.
launcher=$ostrafel_root/build-windows/testing/start_child.exe
dropped="$work/dropped files"
mkdir "$dropped"
cp "$ostrafel_root/examples/curve.x3d" "$dropped/"
start "$launcher" detached "$exe" "$(windows_path "$dropped/curve.x3d")"
wine 20 "$probe" box "$summary_title" > "$work/box" 2>/dev/null || true
check "a converted file shows the summary box: its title, text exact" \
  cmp -s "$work/box" "$work/expected"
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "that run exits 0" test "$(cat "$work/code")" = 0
check "and writes the Linux program's include" cmp -s "$dropped/curve.inc" "$work/curve.inc"
missing=$(windows_path "$dropped/missing.x3d")
start "$launcher" detached "$exe" "$missing"
wine 20 "$probe" box 'Info:' > "$work/box" 2>/dev/null || true
check "a missing file shows \"cannot open\", its path and the cause under \"Info:\" ($(tr '\r' '|' < "$work/box"))" \
  followed_by "$(cat "$work/box")" "cannot open $missing"$'\r'
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "that run exits 1" test "$(cat "$work/code")" = 1
check "and writes nothing" test "$(ls "$dropped" | tr '\n' ' ')" = 'curve.inc curve.x3d '
# Started from a console without redirection, as from cmd.exe, it attaches
# to that console and prints there, no box (which would hold it till the
# time is up).
wine 30 "$launcher" console "$exe" "$missing" "$(windows_path "$dropped/curve.x3d")" \
  > "$work/console" 2>/dev/null && code=0 || code=$?
check "with a console to attach to, the same run prints and exits 1" test "$code" = 1
# Wine's console breaks lines at its width (80 columns): the text is
# compared without its line ends.
console=$(tr -d '\n' < "$work/console")
summary=$(tr '\r' '\n' < "$work/summary" | sed 's/ *$//' | tr -d '\n')
check "the failure's message is in that console, with its cause" \
  followed_by "$console" "ostrafel: cannot open $missing: "
# Then curve's warnings, each naming the file as it was given.
warnings=$(without "ostrafel: warning: $work/warned/" "$work/warned.err" |
  prefix="ostrafel: warning: $(windows_path "$dropped/")" awk '{ print ENVIRON["prefix"] $0 }' | tr -d '\n')
check "and the summary after it, then the warnings" test "${console%"$summary$warnings"}" != "$console"
