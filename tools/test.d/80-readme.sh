#!/usr/bin/env bash
# Every command block of README.md, exactly as written, in a scratch copy of
# the project: each indented block is run with bash -e in the copy's top
# folder, in the README's order, and must succeed. A block that is not a
# command (a POV-Ray scene, a terminal transcript, cmd.exe) says so in an
# HTML comment on the line before it: <!-- not run: WHY -->. The command
# line that .ci/run runs (the full test run, this very run) is checked to be
# that one instead of being run again.
#
# What the copy gives the commands: "sudo" runs the command itself (as root,
# or for `cmake --install` into DESTDIR), DESTDIR is a folder of the copy, so
# that nothing is installed into the system but Debian packages, the
# installed bin/ comes first on the PATH and build/run/ (what tools/try.sh
# built) last, and scene.x3d and other.x3d (the files that the README's
# examples name) are there. CMAKE_BUILD_PARALLEL_LEVEL
# lets the builds use every core.
#
# needs: povray povray-includes g++-mingw-w64-x86-64-posix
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
# sudo for the README's commands: the command itself as root, or for an
# install into $DESTDIR.
if [ "$(id -u)" = 0 ] || { [ "$1" = cmake ] && [ "$2" = --install ]; }; then exec "$@"; fi
exec /usr/bin/sudo "$@"
SHIM
chmod 755 "$work/bin/sudo"
export DESTDIR=$work/destdir
export PATH=$DESTDIR/usr/local/bin:$work/bin:$PATH:$copy/build/run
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
  }
  END { flush() }
' README.md > "$work/blocks"

blocks=0
while IFS=$'\t' read -r line mark; do
  text=
  while IFS= read -r l && [ "$l" != $'\x1e' ]; do text+="$l"$'\n'; done
  blocks=$((blocks + 1))
  first=$(printf '%s' "$text" | head -n 1)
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
# A Debian package that the README's commands installed goes again.
if [ "$(id -u)" = 0 ] && [ "$package_before" != "install ok installed" ] &&
  dpkg-query -W -f='${Status}' ostrafel 2> /dev/null | grep -q 'install ok installed'; then
  step "remove the package that the README installed" apt-get purge -y ostrafel
fi
stage_end
