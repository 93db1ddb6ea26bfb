#!/usr/bin/env bash
# The Windows program: cross-built with mingw-w64 into build-windows/, its
# unit tests run under Wine through CTest, then the parts in
# tools/test.d/windows/, in turn: its include files compared byte by byte
# with the Linux program's, the program file, the command line, the dialogs
# driven under Xvfb with xdotool as a user would, the command line with
# nowhere to print, and the copy for POV-Ray 3.7 (ostrafel-povray37.exe)
# with the zip's preview scene in POV-Ray 3.7 and 3.8. Fails on any
# failure; every step has a timeout.
#
# OSTRAFEL_SCREENSHOTS=DIR keeps a picture of each dialog in DIR.
#
# needs: g++ cmake make googletest g++-mingw-w64-x86-64-posix mingw-w64-tools
# needs: binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 fonts-wine
# needs: xvfb xauth xdotool imagemagick x11-utils
# needs: povray povray-includes
# needs: libboost-thread1.74.0 libtiff6 libjpeg62-turbo libpng16-16 libwebp7
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")

step "configure the Windows build (build-windows/)" \
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAFEL_WERROR=ON
step "build it" cmake --build build-windows -j"$(nproc)"
# The Linux program that the Windows one is compared with.
release_build
exe=$ostrafel_root/build-windows/run/ostrafel.exe
probe=$ostrafel_root/build-windows/testing/dialog_probe.exe
native=$release_dir/run/ostrafel

work=$(mktemp -d)
cleanup() {
  timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8  # the ANSI code page 1252
unset DISPLAY
wine_program=/usr/lib/wine/wine64
# wine RUNSECONDS ARGS...: one Windows program, never waiting for ever.
wine() { local seconds=$1; shift; timeout "$seconds" "$wine_program" "$@" </dev/null; }
# followed_by TEXT PREFIX: TEXT is PREFIX and more.
followed_by() { [ "${1#"$2"}" != "$1" ] && [ -n "${1#"$2"}" ]; }
# without TEXT FILE: FILE's lines with TEXT taken out (through the
# environment: awk -v would read the backslashes as escapes).
without() {
  cut_text=$1 awk '{ p = ENVIRON["cut_text"]; i = index($0, p)
    if (i) $0 = substr($0, 1, i - 1) substr($0, i + length(p)); print }' "$2"
}
# The Windows form of an absolute Linux path: Wine's drive Z: is /.
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

new_prefix() {
  wine 120 wineboot -i
  # Without a window manager Wine otherwise waits at each window close.
  wine 60 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  timeout 60 /usr/lib/wine/wineserver -w
  # A server that keeps no test's output streams open, so that CTest does
  # not wait for it.
  timeout 10 /usr/lib/wine/wineserver -p </dev/null
  wine 60 wineboot
}
step "a Wine prefix" new_prefix

echo "-- unit tests under Wine"
ctest_run build-windows --timeout 60
check "Z: is the Linux root" test "$(wine 30 winepath -w /tmp/a.x3d 2>/dev/null)" = 'Z:\tmp\a.x3d'

for part in "$ostrafel_root"/tools/test.d/windows/[0-9]*.sh; do
  echo "-- $(sed -n '1s/^# Windows stage, part [0-9]*: \(.*\)\.$/\1/p' "$part")"
  source "$part"
done
stage_end
