#!/usr/bin/env bash
# The Windows program: cross-built with mingw-w64 into build-windows/, its
# unit tests run under Wine through CTest, its include files compared byte
# by byte with the Linux program's, and its dialogs driven under Xvfb with
# xdotool as a user would. Fails on any failure; every step has a timeout.
#
# OSTRAFEL_SCREENSHOTS=DIR keeps a picture of each dialog in DIR.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
bash tools/install-deps.sh g++ cmake make googletest \
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
  wine wine64 fonts-wine xvfb xauth xdotool imagemagick x11-utils
jobs=$(nproc)

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j"$jobs"
# The Linux program that the Windows one is compared with.
cmake -S . -B build-windows-native -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF >/dev/null
cmake --build build-windows-native -j"$jobs" --target ostrafel >/dev/null
exe=$repo/build-windows/run/ostrafel.exe
probe=$repo/build-windows/dialogs/dialog_probe.exe
native=$repo/build-windows-native/run/ostrafel

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8  # the ANSI code page 1252
unset DISPLAY
wine=/usr/lib/wine/wine64
# wine RUNSECONDS ARGS...: one Windows program, never waiting for ever.
wine() { local seconds=$1; shift; timeout "$seconds" "$wine" "$@" </dev/null; }

echo "-- Wine prefix"
wine 120 wineboot -i >/dev/null 2>&1
# Without a window manager Wine otherwise waits at each window close.
wine 60 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timeout 60 /usr/lib/wine/wineserver -w
# A server that keeps no test's output streams open, so that CTest does not
# wait for it.
timeout 10 /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
wine 60 wineboot >/dev/null 2>&1

echo "-- unit tests under Wine"
timeout 300 ctest --test-dir build-windows --output-on-failure --timeout 60

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
# The Windows form of an absolute Linux path: Wine's drive Z: is /.
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
check "Z: is the Linux root" test "$(wine 30 winepath -w /tmp/a.x3d 2>/dev/null)" = 'Z:\tmp\a.x3d'

echo "-- the same include files as the Linux program"
corpus=$(dirname "$repo")/shared/corpus
inputs=("$repo"/examples/*.x3d)
if [ -d "$corpus" ]; then
  inputs+=("$corpus"/*.x3d)
else
  echo "(no corpus at $corpus: the examples only)"
fi
mkdir -p "$work/linux" "$work/windows"
names=()
for input in "${inputs[@]}"; do
  name=$(basename "$input" .x3d)
  cp "$input" "$work/linux/$name.x3d"
  # The same scene with every Transform a point, so that the include has
  # all eight sections.
  sed -e "/Transform DEF=/ s/DEF=\"/DEF=\"pointData/; /Transform DEF=/ s/DEF='/DEF='pointData/" \
    "$input" > "$work/linux/$name-points.x3d"
  names+=("$name" "$name-points")
done
# A name beyond ASCII, with a space, through the wide command line.
cp "$repo/examples/curve.x3d" "$work/linux/kurv"$'\xc3\xa9'" 2023.x3d"
names+=("kurv"$'\xc3\xa9'" 2023")
cp "$work"/linux/*.x3d "$work/windows/"
linux_args=() windows_args=()
for name in "${names[@]}"; do
  linux_args+=("$work/linux/$name.x3d")
  windows_args+=("$(windows_path "$work/windows/$name.x3d")")
done
linux_code=0 windows_code=0
timeout 120 "$native" "${linux_args[@]}" > "$work/linux.out" 2> "$work/linux.err" || linux_code=$?
wine 120 "$exe" "${windows_args[@]}" > "$work/windows.out" 2> "$work/windows.err" || windows_code=$?
check "both exit $linux_code" test "$linux_code" = "$windows_code"
check "both print the same summaries" cmp -s "$work/linux.out" <(tr -d '\r' < "$work/windows.out")
# The warnings name each file as it was given.
without() {  # without TEXT FILE: FILE's lines with TEXT taken out
  # (through the environment: awk -v would read the backslashes as escapes)
  cut_text=$1 awk '{ p = ENVIRON["cut_text"]; i = index($0, p)
    if (i) $0 = substr($0, 1, i - 1) substr($0, i + length(p)); print }' "$2"
}
check "both print the same warnings" \
  cmp -s <(grep '^ostrafel: warning: ' "$work/linux.err" | without "$work/linux/" /dev/stdin) \
    <(tr -d '\r' < "$work/windows.err" | grep '^ostrafel: warning: ' | without "$(windows_path "$work/windows/")" /dev/stdin)
check "the Windows lines end in CR LF" \
  test "$(grep -c $'\r$' "$work/windows.out")" = "$(wc -l < "$work/windows.out")"
identical=0
for name in "${names[@]}"; do
  if cmp -s "$work/linux/$name.inc" "$work/windows/$name.inc"; then
    identical=$((identical + 1))
  else
    echo "FAIL $name.inc differs"
    failures=$((failures + 1))
  fi
done
echo "$identical of ${#names[@]} include files byte-identical"
check "no other file is left beside the includes" \
  test "$(ls "$work/windows" | wc -l)" = "$(ls "$work/linux" | wc -l)"

echo "-- the program file"
x86_64-w64-mingw32-objdump -p "$exe" > "$work/headers"
check "a GUI program: no console window" grep -q 'Subsystem.*(Windows GUI)' "$work/headers"
check "it needs only the DLLs of Windows itself" \
  test -z "$(grep 'DLL Name' "$work/headers" | grep -iv -E ' (kernel32|user32|comctl32|comdlg32|ole32|shell32|msvcrt)\.dll$')"

echo "-- the command line on Windows"
wine 30 "$exe" "$(windows_path "$work/missing.x3d")" > "$work/out" 2> "$work/err" && code=0 || code=$?
check "a missing file exits 1" test "$code" = 1
check "and says so on standard error" \
  test "$(tr -d '\r' < "$work/err")" = "cannot open $(windows_path "$work/missing.x3d")"
# The include of a chosen «Gear.INC» is «Gear.inc»: for Windows the same
# file, which must not be written over.
printf 'chosen\r\n' > "$work/Gear.INC"
wine 30 "$exe" "$(windows_path "$work/Gear.INC")" > /dev/null 2> "$work/err" && code=0 || code=$?
check "a chosen include under another spelling exits 1" test "$code" = 1
check "and is not written over" test "$(tr -d '\r' < "$work/err")" = \
  "cannot write $(windows_path "$work/Gear.inc") over the chosen file"
check "its bytes are kept" test "$(cat "$work/Gear.INC")" = $'chosen\r'
check "and no Gear.inc appears" test ! -e "$work/Gear.inc"
wine 30 "$exe" --bogus > /dev/null 2>&1 && code=0 || code=$?
check "an unknown option exits 2" test "$code" = 2

echo "-- the dialogs under Xvfb"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
display=$(timeout 30 head -n 1 "$work/display")
export DISPLAY=:$display
# A new server for the display.
timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
timeout 10 /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
wine 60 wineboot >/dev/null 2>&1

# window TITLE: the X window of that title, waiting up to ten seconds.
window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# focus WINDOW: keyboard focus to it (there is no window manager to ask).
focus() {
  for _ in $(seq 20); do
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
shot() {  # shot NAME: the screen, cut to what is drawn on it
  [ -n "${OSTRAFEL_SCREENSHOTS:-}" ] || return 0
  timeout 20 import -window root "$work/shot.png"
  timeout 20 convert "$work/shot.png" -trim +repage "$OSTRAFEL_SCREENSHOTS/$1.png"
}
summary_title='Ostrafel 0.5  p.wendlo 8.8.23'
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
cp "$repo/examples/curve.x3d" "$dialog_dir/"

# Cancel with Esc.
start "$exe"
chooser=$(window 'open x3d file') || chooser=
check "the file dialog opens, titled \"open x3d file\"" test -n "$chooser"
wine 20 "$probe" chooser 'open x3d file' > "$work/chooser" 2>/dev/null || true
check "it shows the filter \"x3d (*.x3d)\"" grep -qx 'type: x3d (\*\.x3d)' "$work/chooser"
check "and the initial name file.x3d" grep -qx 'name: file\.x3d' "$work/chooser"
wine 20 "$probe" comctl 'open x3d file' > "$work/comctl" 2>/dev/null || true
check "the common-controls 6.0 COMCTL32.dll is loaded" \
  grep -qi 'winsxs\\amd64_microsoft\.windows\.common-controls_6595b64144ccf1df_6\.0\..*\\comctl32\.dll' \
  "$work/comctl"
shot windows-chooser
[ -n "$chooser" ] && focus "$chooser" && timeout 10 xdotool key Escape || true
wine 20 "$probe" box 'Info:' > "$work/box" 2>/dev/null || true
check "Esc shows \"canceled\" under \"Info:\"" test "$(cat "$work/box")" = canceled
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "the canceled run exits 0" test "$(cat "$work/code")" = 0
check "and writes nothing" test "$(ls "$dialog_dir")" = curve.x3d

# A typed path converts.
start "$exe"
chooser=$(window 'open x3d file') || chooser=
if [ -n "$chooser" ] && focus "$chooser"; then
  # Wine's dialog refuses "/" in a typed name: the Windows form goes in.
  timeout 10 xdotool key ctrl+a || true
  timeout 30 xdotool type --delay 10 "$(windows_path "$dialog_dir/curve.x3d")" || true
  timeout 10 xdotool key Return || true
fi
window "$summary_title" > /dev/null || true
sleep 0.5  # drawn, for the picture
shot windows-summary
wine 20 "$probe" box "$summary_title" > "$work/box" 2>/dev/null || true
printf 'curve.inc created \r2  points\r-   array added\r-   prism added\r-   lathe added\r-   cubic sweep added\r-   linear sweep added\r-   spheres added\r-   cones added\r' \
  > "$work/summary"
# After the summary and an empty line, curve's warnings, as the Linux
# program prints them.
mkdir -p "$work/warned"
cp "$repo/examples/curve.x3d" "$work/warned/"
"$native" "$work/warned/curve.x3d" > /dev/null 2> "$work/warned.err" || true
{ cat "$work/summary"; printf '\r'; without "ostrafel: warning: $work/warned/curve.x3d: " "$work/warned.err" |
  sed 's/^/warning: /' | tr '\n' '\r'; } > "$work/expected"
check "curve has warnings" test -s "$work/warned.err"
check "the summary box shows exactly the summary, then the warnings" cmp -s "$work/box" "$work/expected"
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "the converting run exits 0" test "$(cat "$work/code")" = 0
cp "$repo/examples/curve.x3d" "$work/curve.x3d"
"$native" "$work/curve.x3d" > /dev/null
check "its include is the Linux program's" cmp -s "$dialog_dir/curve.inc" "$work/curve.inc"

echo "-- the command line with nowhere to print, as from Explorer"
# Started with no console to attach to and no standard handles, the program
# shows each file's message in the box of the dialog run.
launcher=$repo/build-windows/run/start_child.exe
dropped="$work/dropped files"
mkdir "$dropped"
cp "$repo/examples/curve.x3d" "$dropped/"
start "$launcher" detached "$exe" "$(windows_path "$dropped/curve.x3d")"
wine 20 "$probe" box "$summary_title" > "$work/box" 2>/dev/null || true
check "a converted file shows the summary box: its title, text exact" \
  cmp -s "$work/box" "$work/expected"
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "that run exits 0" test "$(cat "$work/code")" = 0
check "and writes the Linux program's include" cmp -s "$dropped/curve.inc" "$work/curve.inc"
missing=$(windows_path "$dropped/missing.x3d")
printf 'cannot open %s' "$missing" > "$work/expected"
start "$launcher" detached "$exe" "$missing"
wine 20 "$probe" box 'Info:' > "$work/box" 2>/dev/null || true
check "a missing file shows \"cannot open\" and its path under \"Info:\"" \
  cmp -s "$work/box" "$work/expected"
timeout 60 tail --pid="$run" -f /dev/null || kill "$run"
check "that run exits 1" test "$(cat "$work/code")" = 1
check "and writes nothing" test "$(ls "$dropped" | tr '\n' ' ')" = 'curve.inc curve.x3d '
# Started from a console without redirection, as from cmd.exe, it attaches
# to that console and prints there, no box (which would hold it till the
# time is up).
wine 30 "$launcher" console "$exe" "$missing" "$(windows_path "$dropped/curve.x3d")" \
  > "$work/console" 2>/dev/null && code=0 || code=$?
check "with a console to attach to, the same run prints and exits 1" test "$code" = 1
{ printf 'cannot open %s\n' "$missing"; tr '\r' '\n' < "$work/summary" | sed 's/ *$//'
  without "ostrafel: warning: $work/warned/" "$work/warned.err" |
    prefix="ostrafel: warning: $(windows_path "$dropped/")" awk '{ print ENVIRON["prefix"] $0 }'; } \
  > "$work/expected"
check "both messages are in that console" cmp -s "$work/console" "$work/expected"

echo "$failures failed"
test "$failures" = 0
