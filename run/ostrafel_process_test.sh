#!/usr/bin/env bash
# The program as a process on real files in a temporary folder: the command
# line, its exit codes and streams, and the terminal run without arguments.
set -u
source "$(dirname "$0")/../tools/lib.sh"
ostrafel=$1
# Without a display the run without arguments asks on the terminal.
unset DISPLAY WAYLAND_DISPLAY
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf '<X3D>\n<Scene/>\n</X3D>\n' > "$dir/curve.x3d"

"$ostrafel" "$dir/curve.x3d" > "$dir/out" 2> "$dir/err"; code=$?
check "a conversion exits 0" test "$code" = 0
check "the include is the header alone" cmp -s "$dir/curve.inc" <(header_lines curve)
check "the summary goes to standard output" grep -qx 'curve.inc created ' "$dir/out"
check "the summary lists the cones" grep -qx -- '-   cones added' "$dir/out"
check "standard error holds only the warning that there is no point data" \
  test "$(grep -c "^ostrafel: warning: $dir/curve.x3d: no point data: " "$dir/err")" = 1 -a "$(wc -l < "$dir/err")" = 1
check "no temporary file is left" test "$(ls -A "$dir" | wc -l)" = 4

"$ostrafel" "$dir/missing.x3d" "$dir/curve.x3d" > "$dir/out" 2> "$dir/err"; code=$?
check "a missing file exits 1" test "$code" = 1
check "its message goes to standard error" grep -qx "ostrafel: cannot open $dir/missing.x3d: No such file or directory" "$dir/err"
check "the other file is still converted" grep -qx 'curve.inc created ' "$dir/out"

cp "$dir/curve.inc" "$dir/before.inc"
mkdir "$dir/folder.x3d"
"$ostrafel" "$dir/folder.x3d" > /dev/null 2> "$dir/err"; code=$?
check "a folder as input exits 1" test "$code" = 1
check "a folder as input cannot be opened" grep -qx "ostrafel: cannot open $dir/folder.x3d: Is a directory" "$dir/err"

cp "$dir/curve.inc" "$dir/self.inc"
"$ostrafel" "$dir/self.inc" > /dev/null 2> "$dir/err"; code=$?
check "the chosen .inc is not written over itself" grep -qx "ostrafel: cannot write $dir/self.inc over the chosen file" "$dir/err"
check "the chosen .inc keeps its bytes" cmp -s "$dir/self.inc" "$dir/before.inc"
check "and the run exits 1" test "$code" = 1

"$ostrafel" --help > "$dir/out"; code=$?
check "--help exits 0 and prints the usage" test "$code" = 0 -a -n "$(grep '^usage: ostrafel' "$dir/out")"
"$ostrafel" --version > "$dir/out" 2> "$dir/err"; code=$?
check "--version exits 0" test "$code" = 0
check "--version prints \"ostrafel $(project_version)\", the version of CMakeLists.txt" \
  test "$(head -n 1 "$dir/out")" = "ostrafel $(project_version)" -a -n "$(project_version)"
check "and then the copyright line of LICENSE and the licence's name" \
  test "$(sed -n 2,3p "$dir/out")" = "$(grep '^Copyright ' "$ostrafel_root/LICENSE")
License MIT: <https://opensource.org/licenses/MIT>"
check "--version prints nothing on standard error" test ! -s "$dir/err"
"$ostrafel" --bogus > /dev/null 2>&1; code=$?
check "an unknown option exits 2" test "$code" = 2

printf '%s\n' "$dir/curve.x3d" | "$ostrafel" > "$dir/out" 2> "$dir/err"; code=$?
check "the terminal run exits 0" test "$code" = 0
check "the terminal run prints the chooser's title" test "$(head -n 1 "$dir/out")" = "open x3d file"
check "the terminal run prints the summary's title" grep -qx "Ostrafel $(project_version)  p.wendlo 8.8.23" "$dir/out"
"$ostrafel" < /dev/null > "$dir/out"; code=$?
check "end of input cancels and exits 0" test "$code" = 0 -a "$(tail -n 2 "$dir/out" | tr '\n' ' ')" = "Info: canceled "

name=$'kurv\xc3\xa9 2023.x3d'
cp "$dir/curve.x3d" "$dir/$name"
"$ostrafel" "$dir/$name" > "$dir/out" 2> "$dir/err"; code=$?
check "a non-ASCII file name converts" test "$code" = 0 -a -f "$dir/kurv"$'\xc3\xa9'" 2023.inc"
check "its warning names it" grep -q "^ostrafel: warning: $dir/$name: no point data" "$dir/err"

"$ostrafel" --strict "$dir/curve.x3d" > /dev/null 2>&1; code=$?
check "--strict: a warning exits 1" test "$code" = 1
check "--strict: the include is written all the same" cmp -s "$dir/curve.inc" <(header_lines curve)
# A note tells how a file was read; --strict fails on warnings only. The
# one-line vase is read as XML (one note); with --world the vase, whose
# points have no parent, gives neither note nor warning; a parented point
# gives the note of world positions.
mkdir "$dir/notes"
cp "$ostrafel_root/examples/vase_oneline.x3d" "$ostrafel_root/examples/vase.x3d" "$dir/notes/"
"$ostrafel" --strict "$dir/notes/vase_oneline.x3d" > /dev/null 2> "$dir/err"; code=$?
check "--strict: a file read as XML exits 0 (it is $code)" test "$code" = 0
check "its note is printed, and nothing else" \
  test "$(grep -c "^ostrafel: note: $dir/notes/vase_oneline.x3d: .*so the file was read as XML" "$dir/err")" = 1 \
  -a "$(wc -l < "$dir/err")" = 1
"$ostrafel" --strict --world "$dir/notes/vase.x3d" > /dev/null 2> "$dir/err"; code=$?
check "--strict --world: points without a parent exit 0 (it is $code)" test "$code" = 0
check "with nothing on standard error" test ! -s "$dir/err"
{
  echo '<X3D><Scene><Transform translation="0 1 0">'
  for point in '1 -1 0 0' '2 -1.2 1 0.5' '3 -1.1 2 1' '4 -0.9 3 1.2'; do
    read -r n x y z <<< "$point"
    echo "<Transform DEF=\"pointData_00$n\" translation=\"$x $y $z\" scale=\"0.1 0.1 0.1\"/>"
  done
  echo '</Transform></Scene></X3D>'
} > "$dir/notes/parented.x3d"
"$ostrafel" --strict "$dir/notes/parented.x3d" > /dev/null 2> "$dir/err"; code=$?
check "--strict: points inside another Transform are a warning, exit 1 (it is $code)" test "$code" = 1
"$ostrafel" --strict --world "$dir/notes/parented.x3d" > /dev/null 2> "$dir/err"; code=$?
check "--strict --world: the same points moved into the world exit 0 (it is $code)" test "$code" = 0
check "and the note of world positions is all that is printed" \
  test "$(grep -c "^ostrafel: note: $dir/notes/parented.x3d: the positions and radii are those in the world" "$dir/err")" = 1 \
  -a "$(wc -l < "$dir/err")" = 1
gzip -c "$dir/curve.x3d" > "$dir/packed.x3dz"
"$ostrafel" "$dir/packed.x3dz" > "$dir/out" 2> /dev/null; code=$?
check "a gzip-compressed .x3dz gives packed.inc" test "$code" = 0 -a -f "$dir/packed.inc"
head -c 30 "$dir/packed.x3dz" > "$dir/cut.x3dz"
"$ostrafel" "$dir/cut.x3dz" > /dev/null 2> "$dir/err"; code=$?
check "a cut gzip file cannot be read, exit 1" test "$code" = 1
check "and says why" grep -qx "ostrafel: cannot read $dir/cut.x3dz: the compressed data ends early" "$dir/err"
check "and writes nothing" test ! -e "$dir/cut.inc"
# A scene on one line longer than the reader gathers (here after a comment
# of 1 MB) comes in pieces from a compressed file: it is read as XML as the
# plain file is, the same records. (A compressed input of more than a part,
# 512 KiB, is read in the reader's own blocks.)
mkdir "$dir/plain" "$dir/packed"
{ printf '<!--%01000000d-->' 0; cat "$ostrafel_root/examples/vase_oneline.x3d"; } > "$dir/plain/long.x3d"
gzip -c "$dir/plain/long.x3d" > "$dir/packed/long.x3d"
"$ostrafel" "$dir/plain/long.x3d" > /dev/null 2>&1
"$ostrafel" "$dir/packed/long.x3d" > "$dir/out" 2> /dev/null; code=$?
check "a compressed scene on one long line converts" test "$code" = 0
check "to the include of the plain file" cmp -s "$dir/plain/long.inc" "$dir/packed/long.inc"
check "with its points" grep -qx '40  points' "$dir/out"

# The program under a name for POV-Ray 3.7 writes the include of
# --povray 3.7, unless --povray says otherwise; --preview writes its scene.
# A wrapper script (the program under memcheck) starts it under a name of
# its own, so the name reaches only the program itself.
if [ "$(head -c 2 "$ostrafel")" = '#!' ]; then
  skip "the program named ostrafel-povray37: $ostrafel is a script that starts the program under a name of its own"
else
  mkdir "$dir/named" "$dir/asked"
  ln -s "$ostrafel" "$dir/named/ostrafel-povray37"
  cp "$ostrafel_root/examples/vase.x3d" "$dir/named/"
  cp "$ostrafel_root/examples/vase.x3d" "$dir/asked/"
  "$dir/named/ostrafel-povray37" --preview "$dir/named/vase.x3d" > "$dir/out" 2>&1; code=$?
  "$ostrafel" --povray 3.7 "$dir/asked/vase.x3d" > /dev/null 2>&1
  check "ostrafel-povray37 writes the include of --povray 3.7 (exit $code)" \
    sh -c "test $code = 0 && cmp -s '$dir/named/vase.inc' '$dir/asked/vase.inc'"
  check "and the preview scene for POV-Ray 3.7 beside it, which it names" \
    sh -c "grep -qx '#version 3.7;.' '$dir/named/vase_preview.pov' && grep -qx '$dir/named/vase_preview.pov created' '$dir/out'"
  "$dir/named/ostrafel-povray37" --povray 3.8 "$dir/named/vase.x3d" > /dev/null 2>&1
  check "and with --povray 3.8 the default include" grep -aq '^#declare pointArray = array mixed ' "$dir/named/vase.inc"
fi

checks_end
