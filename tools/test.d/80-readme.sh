#!/usr/bin/env bash
# Every command block of README.md, exactly as written, in a scratch copy of
# the project: each indented block is run with bash -e in the copy's top
# folder, in the README's order, and must succeed. A block that is not a
# command (a POV-Ray scene, a terminal transcript, cmd.exe) says so in an
# HTML comment on the line before it: <!-- not run: WHY -->; a POV-Ray
# scene that <!-- POV-Ray scene: ... --> marks is rendered in POV-Ray 3.7
# and 3.8 with the include that it names and must show more than its
# background. The command
# line that .ci/run runs (the full test run, this very run) is checked to be
# that one instead of being run again.
#
# What the copy gives the commands, so that they never change the system,
# as root or as any user: a "sudo" of its own, which runs `cmake --install`
# (into DESTDIR, a folder of the copy) and `apt-get install`, and nothing
# else, never the real sudo; an "apt-get" of its own, whose install checks
# that the named packages are there (this stage's needs: line installs them
# first) and unpacks a named .deb into DESTDIR. The installed bin/ folders
# come first on the PATH and build/run/ (what tools/try.sh built) last,
# and scene.x3d and other.x3d (the files that the README's examples name)
# are there. CMAKE_BUILD_PARALLEL_LEVEL lets the builds use every core.
#
# needs: povray povray-includes g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
# needs: libboost-thread1.74.0 libtiff6 libjpeg62-turbo libpng16-16 libwebp7
# needs: sudo g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev file dpkg-dev man-db
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/ostrafel
mkdir -p "$copy" "$work/bin"
tar -C "$ostrafel_root" --exclude='./build*' --exclude=./.git --exclude='./examples/*.inc' -cf - . |
  tar -C "$copy" -xf -
cp examples/vase.x3d "$copy/scene.x3d"
cp examples/curve.x3d "$copy/other.x3d"
cat > "$work/bin/sudo" <<'SHIM'
#!/bin/sh
# sudo for the README's commands: cmake --install (into $DESTDIR) and the
# apt-get beside this script, nothing else: never the real sudo.
case "$1 ${2:-}" in
  "cmake --install") exec "$@" ;;
  "apt-get install") shift; exec "$(dirname "$0")/apt-get" "$@" ;;
esac
echo "sudo $*: the README stage runs only cmake --install and apt-get install" >&2
exit 1
SHIM
cat > "$work/bin/apt-get" <<'SHIM'
#!/bin/sh
# apt-get for the README's commands: "install" checks that each named
# package is installed and unpacks a named .deb into $DESTDIR; nothing is
# installed into the system.
if [ "${1:-}" != install ]; then
  echo "apt-get $*: the README stage runs only apt-get install" >&2
  exit 1
fi
shift
for arg in "$@"; do
  case $arg in
    -*) ;;
    *.deb)
      dpkg-deb -x "$arg" "$DESTDIR" || exit 1
      echo "unpacked $arg into DESTDIR" ;;
    *)
      if ! dpkg-query -W -f='${Status}' "$arg" 2> /dev/null | grep -q 'install ok installed'; then
        echo "apt-get install: $arg is not installed (tools/test.d/80-readme.sh needs it)" >&2
        exit 1
      fi ;;
  esac
done
SHIM
chmod 755 "$work/bin/sudo" "$work/bin/apt-get"
export DESTDIR=$work/destdir
export PATH=$DESTDIR/usr/local/bin:$DESTDIR/usr/bin:$work/bin:$PATH:$copy/build/run
export CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
package_before=$(dpkg-query -W -f='${Status}' ostrafel 2> /dev/null || true)

# The blocks, each as a line "LINE<TAB>WHY NOT RUN" (empty: run it), its
# lines without their indent, and a line holding only the character 0x1e.
awk '
  function flush(  i) {
    if (n) { printf "%d\t%s\n", start, mark; for (i = 1; i <= n; i++) print lines[i]; print "\036" }
    n = 0
  }
  {
    if (n > 0) {
      if ($0 ~ /^    /) { for (; blanks > 0; blanks--) lines[++n] = ""; lines[++n] = substr($0, 5); next }
      if ($0 == "") { blanks++; next }
      flush(); blanks = 0
    }
    if ($0 ~ /^    / && prevblank) { start = NR; mark = lastmark; lines[++n] = substr($0, 5); next }
    if ($0 == "") { prevblank = 1; next }
    prevblank = 0
    lastmark = ($0 ~ /^<!-- not run: .* -->$/) ? substr($0, 15, length($0) - 18) : ""
    if ($0 ~ /^<!-- POV-Ray scene: .* -->$/) lastmark = "POV-Ray scene"
  }
  END { flush() }
' README.md > "$work/blocks"

# render_scene LINE TEXT: the POV-Ray scene TEXT of README line LINE,
# rendered as written with the include that its first comment names (of
# the vase, the copy's scene.x3d) in POV-Ray 3.7 and 3.8: more than its
# background, the same scene without its objects.
povray38=${OSTRAFEL_POVRAY38:-$(dirname "$ostrafel_root")/shared/tools/povray-3.8/povray38}
source "$ostrafel_root/tools/povray_check.sh"
render_scene() {
  local line=$1 dir=$work/scene-$1 version code differ
  mkdir -p "$dir"
  printf '%s' "$2" > "$dir/scene.pov"
  grep -v '^object {' "$dir/scene.pov" > "$dir/background.pov"
  cp "$copy/scene.x3d" "$dir/"
  if ! grep -q '"ostrafel --povray 3.7 scene.x3d"' "$dir/scene.pov" ||
    ! "$copy/build/run/ostrafel" --povray 3.7 "$dir/scene.x3d" > /dev/null 2>&1; then
    fail "README line $line: the scene's include, \"ostrafel --povray 3.7 scene.x3d\", is not written"
    return
  fi
  for version in 3.7 3.8; do
    code=0
    (OSTRAFEL_SKIP_LOG= povray_setup "$version" "$povray38" "$dir/pov$version" > /dev/null || exit $?
      cd "$dir" && "${povray[@]}" +Iscene.pov +O"scene$version.ppm" +FP +W160 +H120 -D -V -GA > /dev/null 2>&1 &&
        "${povray[@]}" +Ibackground.pov +O"background$version.ppm" +FP +W160 +H120 -D -V -GA > /dev/null 2>&1) ||
      code=$?
    if [ "$code" = 77 ]; then
      skip "README line $line: the POV-Ray scene in POV-Ray $version, which cannot run here"
      continue
    fi
    differ=$([ "$code" != 0 ] || cmp -l "$dir/background$version.ppm" "$dir/scene$version.ppm" | wc -l)
    check "README line $line: POV-Ray $version renders the scene as written, its objects in ${differ:-0} of $((160 * 120 * 3)) bytes" \
      test "$code" = 0 -a "${differ:-0}" -gt 500
  done
}

blocks=0
while IFS=$'\t' read -r line mark; do
  text=
  while IFS= read -r l && [ "$l" != $'\x1e' ]; do text+="$l"$'\n'; done
  blocks=$((blocks + 1))
  first=$(printf '%s' "$text" | head -n 1)
  if [ "$mark" = "POV-Ray scene" ]; then
    render_scene "$line" "$text"
    continue
  fi
  if [ -n "$mark" ]; then
    echo "README line $line, not run ($mark): $first"
    continue
  fi
  if [ "$(printf '%s' "$text" | wc -l)" = 1 ] && grep -qxF "$first" .ci/run; then
    pass "README line $line: \"$first\" is the command that .ci/run runs (this run)"
    continue
  fi
  echo "-- README line $line:"
  printf '%s' "$text" | sed 's/^/   $ /'
  code=0
  (cd "$copy" && bash -e -o pipefail -c "$text") > "$work/out" 2>&1 < /dev/null || code=$?
  mkdir -p "$ostrafel_logs"
  { echo "== README line $line (exit $code)"; cat "$work/out"; } >> "$ostrafel_logs/readme-commands.log"
  if [ "$code" = 0 ]; then
    pass "README line $line: \"$first\"$( [ "$(printf '%s' "$text" | wc -l)" -gt 1 ] && echo " and what follows")"
  else
    tail -n 20 "$work/out" | sed 's/^/  | /'
    fail "README line $line: \"$first\" exits $code (all its output: $ostrafel_logs/readme-commands.log)"
  fi
done < "$work/blocks"
check "the README has command blocks ($blocks found)" test "$blocks" -gt 0

# What the install commands put into DESTDIR.
installed=(bin/ostrafel share/man/man1/ostrafel.1.gz share/applications/ostrafel.desktop)
[ ! -f "$copy/build/lib/ostrafel/libostrafel_gtk.so" ] || installed+=(lib/ostrafel/libostrafel_gtk.so)
for file in "${installed[@]}"; do
  check "the install put $file into DESTDIR/usr/local" test -f "$DESTDIR/usr/local/$file"
done
check "the .deb that the README installs was unpacked into DESTDIR/usr" test -x "$DESTDIR/usr/bin/ostrafel"
check "the README's commands left the package ostrafel as it was" \
  test "$(dpkg-query -W -f='${Status}' ostrafel 2> /dev/null || true)" = "$package_before"
stage_end
