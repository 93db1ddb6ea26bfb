#!/usr/bin/env bash
# Loads the include of every case into a real POV-Ray and checks that the
# program warned of a refusal exactly when POV-Ray refuses the include, and
# that the warning names POV-Ray's own reason. The cases: the bundled
# examples, generated curves of 1 to 5 and of 50 points, profiles with
# negative x, mirrored points, a UTF-16 file, a gzip-compressed file, names
# only on mesh transforms, and the corpus as exported and with its Transform
# names made point-data names (which includes the files in other layouts).
#
# usage: povray_warnings_test.sh OSTRAFEL 3.7|3.8 [CORPUS_FOLDER] [POVRAY38]
# How each include is loaded: tools/povray_check.sh. Exit 77 (a skip) when
# that POV-Ray is missing or cannot run.
set -u
export LC_ALL=C
ostrafel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
corpus=${3:-${OSTRAFEL_CORPUS:-$(dirname "$repo")/shared/corpus}}
povray38=${4:-${OSTRAFEL_POVRAY38:-$(dirname "$repo")/shared/tools/povray-3.8/povray38}}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$repo/tools/povray_check.sh"
povray_setup "$version" "$povray38" "$work" || exit $?

passed=0
failed=0
pass() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

# An X3D file in the layout that the scanner expects: N points of a profile.
# SIGN 1 writes x negative in the file (positive after the sign change), -1
# positive for the inner points; SCALE is the x scale (the radius).
make_curve() {  # make_curve N FILE [SIGN [SCALE [NAME_FORMAT]]]
  awk -v n="$1" -v sign="${3:-1}" -v scale="${4:-0.050000}" -v fmt="${5:-pointData_%03d}" 'BEGIN {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<X3D version=\"3.0\" profile=\"Immersive\">"
    print "<Scene>"
    for (i = 0; i < n; i++) {
      t = (n > 1) ? i / (n - 1) : 0
      x = 1.2 + 0.5 * sin(6.283 * t) + t
      if (sign < 0 && i > 0 && i < n - 1) x = -x
      printf "\t<Transform DEF=\"" fmt "_TRANSFORM\"\n", i + 1
      printf "\t           translation=\"%.6f %.6f %.6f\"\n", -x, i * 0.25, 0.8 * cos(4.7 * t)
      printf "\t           scale=\"%s %s %s\"\n", scale, scale, scale
      printf "\t           rotation=\"0.000000 0.000000 1.000000 0.000000\"\n"
      printf "\t           >\n"
      printf "\t</Transform>\n"
    }
    print "</Scene>"
    print "</X3D>"
  }' > "$2"
}

new_case() {  # new_case ID: a fresh folder for one case
  mkdir -p "$work/$1"
  echo "$work/$1"
}

for x3d in "$repo"/examples/*.x3d; do
  [ -e "$x3d" ] || continue
  dir=$(new_case "example-$(basename "$x3d" .x3d)")
  cp "$x3d" "$dir/"
  povray_check "examples/$(basename "$x3d")" "$dir/$(basename "$x3d")"
done

for n in 1 2 3 4 5 50; do
  dir=$(new_case "curve-$n")
  make_curve "$n" "$dir/curve$n.x3d"
  povray_check "curve of $n points" "$dir/curve$n.x3d"
done
for n in 3 4 5 50; do
  dir=$(new_case "negative-$n")
  make_curve "$n" "$dir/negative$n.x3d" -1
  povray_check "profile of $n points with negative inner x" "$dir/negative$n.x3d"
done
dir=$(new_case mirrored)
make_curve 5 "$dir/mirrored.x3d" 1 -0.050000
povray_check "curve of 5 mirrored points (negative radius)" "$dir/mirrored.x3d"
dir=$(new_case unordered)
make_curve 6 "$dir/unordered.x3d"
sed -i 's/pointData_004_TRANSFORM/pointData_001.001_TRANSFORM/' "$dir/unordered.x3d"
povray_check "curve of 6 points, one named out of order" "$dir/unordered.x3d"
dir=$(new_case flat)
make_curve 5 "$dir/flat.x3d"
sed -i 's/translation="\([^ ]*\) \([^ ]*\) [^"]*"/translation="\1 \2 0.000000"/' "$dir/flat.x3d"
povray_check "curve of 5 points drawn in one plane (z = 0)" "$dir/flat.x3d"
# POV-Ray stops at a number token of 256 characters ("String too long").
for digits in 255 256; do
  dir=$(new_case "long-number-$digits")
  make_curve 5 "$dir/long$digits.x3d"
  long=$(printf '%*s' "$digits" '' | tr ' ' 4)
  sed -i "0,/translation=\"\([^ ]*\) [^ ]* /s//translation=\"\1 $long /" "$dir/long$digits.x3d"
  povray_check "curve of 5 points, a y of $digits digits" "$dir/long$digits.x3d"
done
dir=$(new_case hierarchy-off)
make_curve 5 "$dir/hierarchy-off.x3d" 1 0.05 'OB_pointData_%03d_ifs'
povray_check "names only on mesh transforms (\"Hierarchy\" off)" "$dir/hierarchy-off.x3d"
dir=$(new_case utf16)
make_curve 5 "$dir/utf8.x3d"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$dir/utf8.x3d"; } > "$dir/utf16.x3d"
rm "$dir/utf8.x3d"
povray_check "curve of 5 points saved as UTF-16" "$dir/utf16.x3d"
dir=$(new_case gzip)
make_curve 5 "$dir/plain.x3d"
gzip -c "$dir/plain.x3d" > "$dir/compressed.x3dz"
rm "$dir/plain.x3d"
povray_check "curve of 5 points, gzip-compressed (.x3dz)" "$dir/compressed.x3dz"

if [ -d "$corpus" ]; then
  for x3d in "$corpus"/*.x3d; do
    [ -e "$x3d" ] || continue
    stem=$(basename "$x3d" .x3d)
    dir=$(new_case "corpus-$stem")
    cp "$x3d" "$dir/"
    povray_check "corpus $stem as exported" "$dir/$stem.x3d"
    dir=$(new_case "named-$stem")
    sed -e 's/Transform DEF="/Transform DEF="pointData_/g' -e "s/Transform DEF='/Transform DEF='pointData_/g" \
      "$x3d" > "$dir/$stem.x3d"
    povray_check "corpus $stem with pointData_ names" "$dir/$stem.x3d"
    # Compressed, the same file gives the same include.
    gzip -c "$dir/$stem.x3d" > "$dir/$stem.x3dz"
    cp "$dir/$stem.inc" "$dir/plain.inc"
    if "$ostrafel" "$dir/$stem.x3dz" > /dev/null 2>&1 && cmp -s "$dir/$stem.inc" "$dir/plain.inc"; then
      pass "corpus $stem with pointData_ names, gzip-compressed: the same include"
    else
      fail "corpus $stem with pointData_ names, gzip-compressed: another include"
    fi
  done
elif [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; then
  fail "the corpus is not there: $corpus (CI always has it)"
else
  echo "SKIP the corpus in POV-Ray $version: no corpus at $corpus"
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] ||
    echo "$(basename "$0"): the corpus in POV-Ray $version: no corpus at $corpus" >> "$OSTRAFEL_SKIP_LOG"
fi

echo "POV-Ray $version: $passed passed ($povray_refusals of them refused as warned), $failed failed"
[ "$failed" = 0 ]
