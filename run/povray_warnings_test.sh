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
# POV-Ray 3.7 (Debian's povray) has no "array mixed": it loads the include
# that "ostrafel --povray 3.7" writes, unchanged, after a check that this one
# differs from the default include in the point array only. POV-Ray 3.8 loads
# the default include unchanged. Exit 77 (a skip) when that POV-Ray is missing or cannot run.
set -u
export LC_ALL=C
ostrafel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
corpus=${3:-$(dirname "$repo")/shared/corpus}
povray38=${4:-$(dirname "$repo")/shared/tools/povray-3.8/povray38}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.povray/3.7"
: > "$HOME/.povray/3.7/povray.conf"

case $version in
  3.7) povray=(povray) ;;
  3.8) povray=("$povray38") ;;
  *) echo "usage: $0 OSTRAFEL 3.7|3.8 [CORPUS] [POVRAY38]" >&2; exit 2 ;;
esac
# A trial scene shows whether this POV-Ray runs at all here.
mkdir -p "$work/probe"
printf '#version 3.7;\nsphere { 0, 1 pigment { rgb 1 } }\ncamera { location -4*z look_at 0 }\n' > "$work/probe/p.pov"
if ! command -v "${povray[0]}" > /dev/null 2>&1; then
  echo "SKIP: POV-Ray $version (${povray[0]}) is not installed"
  exit 77
fi
(cd "$work/probe" && "${povray[@]}" +Ip.pov +Op.png +W8 +H8 -D -V -GA > out.txt 2>&1)
probe=$?
if [ "$probe" != 0 ] || [ ! -f "$work/probe/p.png" ]; then
  echo "SKIP: POV-Ray $version (${povray[0]}) cannot render here (exit $probe): $(tail -c 300 "$work/probe/out.txt")"
  exit 77
fi

passed=0
failed=0
refusals=0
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

# check NAME X3D: converts X3D and loads its include.
check() {
  local name=$1 x3d=$2
  local dir base inc count names scene warned=no refused=no reason=""
  dir=$(dirname "$x3d")
  base=$(basename "$x3d")
  base=${base%.*}
  inc=$dir/$base.inc
  if ! "$ostrafel" "$x3d" > "$dir/summary.txt" 2> "$dir/stderr.txt" || [ ! -f "$inc" ]; then
    fail "$name: ostrafel did not write the include: $(cat "$dir/stderr.txt")"
    return
  fi
  if grep -v '^ostrafel: warning: ' "$dir/stderr.txt" | grep -q .; then
    fail "$name: standard error holds more than warnings: $(cat "$dir/stderr.txt")"
    return
  fi
  grep -q 'POV-Ray refuses the include' "$dir/stderr.txt" && warned=yes
  count=$(grep -a '^#declare pointDataCount = ' "$inc" | sed 's/^#declare pointDataCount = \([0-9]*\) ;\r$/\1/')
  count=${count:-0}
  names=$(grep -a '^#declare [A-Za-z0-9_]* =.$' "$inc" | sed 's/^#declare \([A-Za-z0-9_]*\) =.$/\1/')
  if [ "$version" = 3.7 ]; then
    # The include written for POV-Ray 3.7, loaded as it is: beside the
    # point array it is the default one byte for byte.
    mkdir -p "$dir/v37"
    cp "$x3d" "$dir/v37/"
    if ! "$ostrafel" --povray 3.7 "$dir/v37/$(basename "$x3d")" > /dev/null 2>&1; then
      fail "$name: ostrafel --povray 3.7 failed"
      return
    fi
    if ! cmp -s <(grep -av '^#declare pointArray' "$inc") <(grep -av '^#declare pointArray' "$dir/v37/$base.inc"); then
      fail "$name: the include for POV-Ray 3.7 differs from the default one outside the point array"
      return
    fi
    if grep -aq 'array mixed' "$dir/v37/$base.inc"; then
      fail "$name: the include for POV-Ray 3.7 declares array mixed"
      return
    fi
    cp "$dir/v37/$base.inc" "$dir/load.inc"
  else
    cp "$inc" "$dir/load.inc"
  fi
  # The sections that the warnings say POV-Ray refuses, by the suffix of
  # their declared names; values that are no numbers stop every section that
  # holds them, so those warnings are judged for the whole include only.
  local warned_sections="" whole_file=no
  warned_sections=$(grep 'POV-Ray refuses the include' "$dir/stderr.txt" | sed 's/^ostrafel: warning: [^:]*: //; s/: .*//' |
    tr ',' '\n' | sed -E 's/.*_(prism_z|prism_y|lathe|sweep_cubic|sweep_linear|spheres|cones)$/\1/' | sort -u | tr '\n' ' ')
  grep -q 'values that are not numbers' "$dir/stderr.txt" && whole_file=yes
  local refused_sections="" attempt shape
  for attempt in 1 2 3 4 5 6 7 8; do
    {
      echo "#version $version;"
      echo 'global_settings { assumed_gamma 1 }'
      echo '#include "load.inc"'
      echo 'camera { location <3, 4, -12> look_at <1, 2, 0> }'
      echo 'light_source { <10, 20, -20> rgb 1 }'
      for shape in $names; do echo "object { $shape pigment { rgb <0.8, 0.6, 0.4> } }"; done
      # The last point by its index: the radius is a float in the default
      # array, the x of a vector in the one for POV-Ray 3.7.
      if [ "$count" -gt 0 ]; then
        echo "sphere { pointArray[pointDataCount - 1][0], pointArray[pointDataCount - 1][1]$([ "$version" = 3.7 ] && echo .x) pigment { rgb 1 } }"
      fi
    } > "$dir/scene.pov"
    (cd "$dir" && rm -f fatal.txt out.png &&
      "${povray[@]}" +Iscene.pov +Oout.png +W32 +H24 -D -V -GA +GFfatal.txt > /dev/null 2> err.txt)
    local rc=$?
    if [ "$rc" = 0 ] && [ ! -s "$dir/fatal.txt" ] && [ -f "$dir/out.png" ]; then break; fi
    local first_reason
    first_reason=$(grep -a 'Parse Error' "$dir/fatal.txt" 2> /dev/null | head -n 1 | sed 's/.*Parse Error: //; s/\.$//')
    [ -n "$first_reason" ] || first_reason=$(grep -a -i 'error' "$dir/err.txt" "$dir/fatal.txt" 2> /dev/null | head -n 1)
    if [ "$refused" = no ]; then
      refused=yes
      reason=$first_reason
    fi
    [ "$whole_file" = yes ] && break
    # Which section POV-Ray stopped in: leave it out and load the rest.
    local line section suffix
    line=$(grep -a '^File: ' "$dir/fatal.txt" 2> /dev/null | tail -n 1 | sed -n 's/^File: load.inc  *Line: \([0-9]*\).*/\1/p')
    [ -n "$line" ] || break
    section=$(pov_lines "$dir/load.inc" | head -n "$line" | grep -a '^//--- ' | tail -n 1 | sed 's#^//--- ##; s/ *$//')
    case $section in
      "prism Z") suffix=prism_z ;;
      "prism Y") suffix=prism_y ;;
      lathe) suffix=lathe ;;
      "cubic spline sweep") suffix=sweep_cubic ;;
      "linear spline sweep") suffix=sweep_linear ;;
      "plotted spheres") suffix=spheres ;;
      "plotted cones") suffix=cones ;;
      *) break ;;
    esac
    if ! grep 'POV-Ray refuses the include' "$dir/stderr.txt" | grep -qF "${first_reason%%,*}"; then
      fail "$name: POV-Ray $version refused $suffix with \"$first_reason\", which no warning names"
      return
    fi
    refused_sections="$refused_sections$suffix "
    pov_lines "$dir/load.inc" | awk -v s="//--- $section" '/^\/\/--- / { skip = (index($0, s) == 1) } !skip' > "$dir/rest.inc"
    mv "$dir/rest.inc" "$dir/load.inc"
    local kept=""
    for shape in $names; do
      case $shape in *_"$suffix") ;; *) kept="$kept $shape" ;; esac
    done
    names=$kept
  done
  if [ "$whole_file" = no ] && [ "$refused" = yes ]; then
    refused_sections=$(echo "$refused_sections" | tr ' ' '\n' | grep . | sort -u | tr '\n' ' ')
    if [ "$refused_sections" != "$warned_sections" ]; then
      fail "$name: POV-Ray $version refused the sections \"$refused_sections\", the warnings name \"$warned_sections\""
      return
    fi
  fi
  local rules
  rules=$(sed -n 's/^ostrafel: warning: [^:]*: //p' "$dir/stderr.txt" | sed 's/: .*//' |
    sed -E 's/[A-Za-z0-9_]*_(prism_z|prism_y|lathe|sweep_cubic|sweep_linear|spheres|cones)/\1/g' | tr '\n' ';')
  if [ "$warned" = "$refused" ]; then
    # POV-Ray's reason up to its first comma ("Expected 'numeric
    # expression', , found instead") is what the warning quotes.
    if [ "$refused" = yes ] && ! grep -qF "${reason%%,*}" "$dir/stderr.txt"; then
      fail "$name: POV-Ray $version refused it with \"$reason\", which no warning names"
      return
    fi
    [ "$refused" = yes ] && refusals=$((refusals + 1))
    pass "$name | $count points | warned: ${rules:-none} | POV-Ray $version: $([ "$refused" = yes ] && echo "refused: $reason${refused_sections:+ (sections: }$refused_sections${refused_sections:+)}" || echo loaded)"
  elif [ "$refused" = yes ]; then
    fail "$name: POV-Ray $version refused it (\"$reason\") without a warning of a refusal; warnings: ${rules:-none}"
  else
    fail "$name: warned of a refusal, but POV-Ray $version loaded it; warnings: $(cat "$dir/stderr.txt")"
  fi
}

# POV-Ray's line N of a file: it ends a line at CR LF and at a lone CR.
pov_lines() { sed 's/\r$//' "$1" | tr '\r' '\n'; }

new_case() {  # new_case ID: a fresh folder for one case
  mkdir -p "$work/$1"
  echo "$work/$1"
}

for x3d in "$repo"/examples/*.x3d; do
  [ -e "$x3d" ] || continue
  dir=$(new_case "example-$(basename "$x3d" .x3d)")
  cp "$x3d" "$dir/"
  check "examples/$(basename "$x3d")" "$dir/$(basename "$x3d")"
done

for n in 1 2 3 4 5 50; do
  dir=$(new_case "curve-$n")
  make_curve "$n" "$dir/curve$n.x3d"
  check "curve of $n points" "$dir/curve$n.x3d"
done
for n in 3 4 5 50; do
  dir=$(new_case "negative-$n")
  make_curve "$n" "$dir/negative$n.x3d" -1
  check "profile of $n points with negative inner x" "$dir/negative$n.x3d"
done
dir=$(new_case mirrored)
make_curve 5 "$dir/mirrored.x3d" 1 -0.050000
check "curve of 5 mirrored points (negative radius)" "$dir/mirrored.x3d"
dir=$(new_case unordered)
make_curve 6 "$dir/unordered.x3d"
sed -i 's/pointData_004_TRANSFORM/pointData_001.001_TRANSFORM/' "$dir/unordered.x3d"
check "curve of 6 points, one named out of order" "$dir/unordered.x3d"
dir=$(new_case flat)
make_curve 5 "$dir/flat.x3d"
sed -i 's/translation="\([^ ]*\) \([^ ]*\) [^"]*"/translation="\1 \2 0.000000"/' "$dir/flat.x3d"
check "curve of 5 points drawn in one plane (z = 0)" "$dir/flat.x3d"
# POV-Ray stops at a number token of 256 characters ("String too long").
for digits in 255 256; do
  dir=$(new_case "long-number-$digits")
  make_curve 5 "$dir/long$digits.x3d"
  long=$(printf '%*s' "$digits" '' | tr ' ' 4)
  sed -i "0,/translation=\"\([^ ]*\) [^ ]* /s//translation=\"\1 $long /" "$dir/long$digits.x3d"
  check "curve of 5 points, a y of $digits digits" "$dir/long$digits.x3d"
done
dir=$(new_case hierarchy-off)
make_curve 5 "$dir/hierarchy-off.x3d" 1 0.05 'OB_pointData_%03d_ifs'
check "names only on mesh transforms (\"Hierarchy\" off)" "$dir/hierarchy-off.x3d"
dir=$(new_case utf16)
make_curve 5 "$dir/utf8.x3d"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$dir/utf8.x3d"; } > "$dir/utf16.x3d"
rm "$dir/utf8.x3d"
check "curve of 5 points saved as UTF-16" "$dir/utf16.x3d"
dir=$(new_case gzip)
make_curve 5 "$dir/plain.x3d"
gzip -c "$dir/plain.x3d" > "$dir/compressed.x3dz"
rm "$dir/plain.x3d"
check "curve of 5 points, gzip-compressed (.x3dz)" "$dir/compressed.x3dz"

if [ -d "$corpus" ]; then
  for x3d in "$corpus"/*.x3d; do
    [ -e "$x3d" ] || continue
    stem=$(basename "$x3d" .x3d)
    dir=$(new_case "corpus-$stem")
    cp "$x3d" "$dir/"
    check "corpus $stem as exported" "$dir/$stem.x3d"
    dir=$(new_case "named-$stem")
    sed -e 's/Transform DEF="/Transform DEF="pointData_/g' -e "s/Transform DEF='/Transform DEF='pointData_/g" \
      "$x3d" > "$dir/$stem.x3d"
    check "corpus $stem with pointData_ names" "$dir/$stem.x3d"
    # Compressed, the same file gives the same include.
    gzip -c "$dir/$stem.x3d" > "$dir/$stem.x3dz"
    cp "$dir/$stem.inc" "$dir/plain.inc"
    if "$ostrafel" "$dir/$stem.x3dz" > /dev/null 2>&1 && cmp -s "$dir/$stem.inc" "$dir/plain.inc"; then
      pass "corpus $stem with pointData_ names, gzip-compressed: the same include"
    else
      fail "corpus $stem with pointData_ names, gzip-compressed: another include"
    fi
  done
else
  fail "the corpus is not there: $corpus"
fi

echo "POV-Ray $version: $passed passed ($refusals of them refused as warned), $failed failed"
[ "$failed" = 0 ]
