#!/usr/bin/env bash
# Loads the include files that ostrafel writes into the real POV-Ray and
# renders a small scene that uses every shape they declare: for the bundled
# examples (and the preview scene), for generated curves of 4, 5, 50 and
# 5000 points, one of them under a file name of 250 characters, for nested
# transforms at one place, and for the corpus files with their Transform
# names changed to begin with "pointData".
#
# POV-Ray 3.7 has no "array mixed" (that comes with 3.8), so the copy that it
# loads leaves out the point array's declarations; POV-Ray 3.8, where it is
# there, then loads each include as it is. Any parse error fails,
# except these refusals of the geometry, each confirmed to be the only one by
# loading the file again without that section:
#   - the lathe with a negative x in a point other than the first and the
#     last (corpus files only: real data does not keep x positive);
#   - the cubic lathe with fewer than four points;
#   - the cubic sphere sweep with fewer than four spheres (one point).
# A cone between two records at one place ("Degenerate cone/cylinder") is a
# failure: the writer leaves such cones out. Warnings are printed with the
# input that caused them.
#
# usage: povray_acceptance_test.sh OSTRAFEL [CORPUS_FOLDER]
set -u
export LC_ALL=C
source "$(dirname "$0")/../tools/lib.sh"
ostrafel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
repo=$ostrafel_root
[ -z "${2:-}" ] || export OSTRAFEL_CORPUS=$2
corpus=$(corpus_dir)
need_tool povray povray || exit 77
# POV-Ray 3.8, which loads the include as it is, point array and all: the
# build beside the project (../shared/tools/povray-3.8) or $OSTRAFEL_POVRAY38.
povray38=${OSTRAFEL_POVRAY38:-$(dirname "$repo")/shared/tools/povray-3.8/povray38}
have_povray38=false
if [ ! -x "$povray38" ]; then
  skip "every include as it is in POV-Ray 3.8: no POV-Ray 3.8 at $povray38"
else
  povray38_code=0
  # The braces keep bash's line about a signal (a build for other
  # processors) out of the output: the skip says the exit status.
  { "$povray38" --version > /dev/null 2>&1; } 2> /dev/null || povray38_code=$?
  if [ "$povray38_code" = 0 ]; then
    have_povray38=true
  else
    skip "every include as it is in POV-Ray 3.8: $povray38 --version exits $povray38_code (its libraries? this processor?)"
  fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A user configuration of its own keeps POV-Ray from complaining about a
# missing one on every run.
export HOME=$work/home
mkdir -p "$HOME/.povray/3.7"
: > "$HOME/.povray/3.7/povray.conf"


# The comment line that opens the section of a declared name's suffix.
section_of_suffix() {
  case $1 in
    *_prism_z) echo "prism Z" ;;
    *_prism_y) echo "prism Y" ;;
    *_lathe) echo "lathe" ;;
    *_sweep_cubic) echo "cubic spline sweep" ;;
    *_sweep_linear) echo "linear spline sweep" ;;
    *_spheres) echo "plotted spheres" ;;
    *_cones) echo "plotted cones" ;;
  esac
}

# An X3D file of five places, most of them held by nested Transforms at the
# same position, spelt in several ways ("-0.000000" and "0.000000", "1.0"
# and "1.000000", "2" and "2.000"): the places are 8, 1 and 2 apart, so
# that only the four cones between places stay. x is written negative or
# zero, so that the lathe takes it after the sign change.
make_nested() {  # make_nested FILE
  local places=(
    "-1.0 0.0 0.0|-1.000000 0.000000 -0.000000|-1 0 0"
    "-1.5 0.5 0.25|-1.500000 0.500000 0.250000"
    "-2 1 0.5"
    "-0.000000 1.5 0.000000|0.000000 1.500000 -0.000000"
    "-1.25 2 -0.5|-1.250000 2.000000 -0.500000|-1.25 2.0 -0.5"
  )
  local n=0 place spelling depth
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<X3D version="3.0" profile="Immersive">'
    echo '<Scene>'
    for place in "${places[@]}"; do
      depth=0
      IFS='|' read -ra spellings <<< "$place"
      for spelling in "${spellings[@]}"; do
        n=$((n + 1))
        printf '\t<Transform DEF="pointData_%02d_TRANSFORM"\n' "$n"
        printf '\t           translation="%s"\n' "$spelling"
        printf '\t           scale="0.100000 0.100000 0.100000"\n'
        printf '\t           rotation="0.000000 0.000000 1.000000 0.000000"\n'
        printf '\t           >\n'
        depth=$((depth + 1))
      done
      for ((; depth > 0; depth--)); do printf '\t</Transform>\n'; done
    done
    echo '</Scene>'
    echo '</X3D>'
  } > "$1"
}

# POV-Ray's line N of a file: it ends a line at CR LF and at a lone CR.
pov_lines() { sed 's/\r$//' "$1" | tr '\r' '\n'; }

# True when the lathe section lists a point other than the first and the
# last with a negative x.
lathe_has_negative_inner_x() {
  pov_lines "$1" | awk '
    /^\/\/--- / { in_lathe = ($0 == "//--- lathe"); next }
    in_lathe && /^      </ { x[++n] = substr($0, 8) + 0 }
    END { for (i = 2; i < n; i++) if (x[i] < 0) exit 0; exit 1 }'
}

render() {  # render SCENE: in the current folder, leaves fatal.txt, warn.txt, err.txt
  rm -f fatal.txt warn.txt out.png
  povray +I"$1" +Oout.png +W160 +H120 -D -V -GA +GFfatal.txt +GWwarn.txt 2> err.txt > /dev/null
}

# load_in_38 NAME DIR BASE COUNT REFUSED NAMES: the include as it is, but for
# the sections that 3.7 refused ("//--- SECTION|" each), in POV-Ray 3.8,
# with every kept shape and the last entry of the point array in the scene.
load_in_38() {
  local name=$1 dir=$2 base=$3 count=$4 refused=$5 shapes=$6 shape
  pov_lines "$dir/$base.inc" |
    awk -v r="$refused" '/^\/\/--- / { skip = index(r, $0 "|") > 0 } !skip' > "$dir/load38.inc"
  {
    echo '#version 3.8;'
    echo 'global_settings { assumed_gamma 1 }'
    echo '#include "load38.inc"'
    echo 'camera { location <3, 4, -12> look_at <1, 2, 0> }'
    echo 'light_source { <10, 20, -20> rgb 1 }'
    for shape in $shapes; do echo "object { $shape pigment { rgb <0.8, 0.6, 0.4> } }"; done
    if [ "$count" -gt 0 ]; then
      echo 'sphere { pointArray[pointDataCount - 1][0], pointArray[pointDataCount - 1][1] pigment { rgb 1 } }'
    fi
  } > "$dir/scene38.pov"
  rm -f "$dir/fatal38.txt" "$dir/out38.png"
  if (cd "$dir" && "$povray38" +Iscene38.pov +Oout38.png +W160 +H120 -D -V -GA +GFfatal38.txt \
    > /dev/null 2> err38.txt) && [ ! -s "$dir/fatal38.txt" ] && [ -f "$dir/out38.png" ]; then
    pass "$name: as it is in POV-Ray 3.8, point array and all"
  else
    fail "$name: POV-Ray 3.8 refused it: $(cat "$dir/fatal38.txt" "$dir/err38.txt" 2> /dev/null | grep -a -m 3 -i 'error\|line' | tr '\n' ' ')"
  fi
}

# check_case KIND NAME X3D [EXPECTED_POINTS]: KIND is example, curve or corpus.
check_case() {
  local kind=$1 name=$2 x3d=$3 expected=${4:-}
  local case_dir base inc count names refused="" refused_sections="" warnings=""
  case_dir=$(dirname "$x3d")
  base=$(basename "$x3d" .x3d)
  inc=$case_dir/$base.inc
  if ! "$ostrafel" "$x3d" > "$case_dir/summary.txt" 2> "$case_dir/stderr.txt" || [ ! -f "$inc" ]; then
    fail "$name: ostrafel did not write the include ($(cat "$case_dir/stderr.txt"))"
    return
  fi
  count=$(grep -a '^#declare pointDataCount = ' "$inc" | sed 's/^#declare pointDataCount = \([0-9]*\) ;\r$/\1/')
  count=${count:-0}
  if [ -n "$expected" ] && [ "$count" != "$expected" ]; then
    fail "$name: $count point-data records, expected $expected"
    return
  fi
  names=$(grep -a '^#declare [A-Za-z0-9_]* =.$' "$inc" | sed 's/^#declare \([A-Za-z0-9_]*\) =.$/\1/')
  if [ "$count" -gt 0 ] && [ "$(echo "$names" | wc -w)" != 7 ]; then
    fail "$name: declares $(echo "$names" | wc -w) shapes, expected 7"
    return
  fi

  # The copy for POV-Ray 3.7, without the point array's declarations.
  (cd "$case_dir" && grep -av '^#declare pointArray' "$base.inc" > load.inc)
  local left_out
  left_out=$(grep -ac '^#declare pointArray' "$inc")
  if [ "$count" -gt 0 ] && [ "$left_out" != $((1 + 2 * count)) ]; then
    fail "$name: the point array has $left_out declarations, expected $((1 + 2 * count))"
    return
  fi

  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    {
      echo '#version 3.7;'
      echo 'global_settings { assumed_gamma 1 }'
      echo '#include "load.inc"'
      echo 'camera { location <3, 4, -12> look_at <1, 2, 0> }'
      echo 'light_source { <10, 20, -20> rgb 1 }'
      local shape
      for shape in $names; do echo "object { $shape pigment { rgb <0.8, 0.6, 0.4> } }"; done
    } > "$case_dir/scene.pov"
    (cd "$case_dir" && render scene.pov)
    local rc=$?
    if [ -s "$case_dir/warn.txt" ]; then
      warnings="$warnings$(tr '\n' ' ' < "$case_dir/warn.txt" | sed 's/  */ /g'); "
    fi
    if [ "$rc" = 0 ] && [ ! -s "$case_dir/fatal.txt" ] && [ -f "$case_dir/out.png" ]; then
      pass "$name: $count points${refused:+, }$refused${warnings:+; warnings: }$warnings"
      ! $have_povray38 || load_in_38 "$name" "$case_dir" "$base" "$count" "$refused_sections" "$names"
      return
    fi
    # Where and why POV-Ray stopped.
    local where message line section
    where=$(grep -a '^File: ' "$case_dir/fatal.txt" 2> /dev/null | tail -n 1)
    [ -n "$where" ] || where=$(grep -a '^File: ' "$case_dir/warn.txt" 2> /dev/null | tail -n 1)
    message=$(grep -a 'Parse Error' "$case_dir/fatal.txt" 2> /dev/null | tail -n 1)
    # "Degenerate cone/cylinder" comes in the warning stream.
    [ -n "$message" ] || message=$(grep -a 'Possible Parse Error' "$case_dir/warn.txt" 2> /dev/null | tail -n 1)
    line=$(echo "$where" | sed -n 's/^File: load.inc  *Line: \([0-9]*\).*/\1/p')
    section=""
    if [ -n "$line" ]; then
      section=$(pov_lines "$case_dir/load.inc" | head -n "$line" | grep -a '^//--- ' | tail -n 1 | sed 's#^//--- ##')
    fi
    local allowed=""
    case "$section|$message" in
      "lathe|Parse Error: Incorrect point in lathe." | \
      "lathe|Parse Error: Lathe with cubic spline has a point with an x value < 0.0.")
        if [ "$kind" = corpus ] && lathe_has_negative_inner_x "$case_dir/load.inc"; then
          allowed="lathe refused (negative x)"
        fi ;;
      "lathe|Parse Error: Prism with cubic splines must have at least four points.")
        [ "$count" -lt 4 ] && allowed="lathe refused (only $count)" ;;
      "cubic spline sweep|Parse Error: Too few modeling spheres for interpolation type.")
        [ "$count" -lt 2 ] && allowed="cubic sweep refused (only $count)" ;;
      "prism "[YZ]"|Parse Error: Prism with linear splines must have at least three points.")
        [ "$count" -lt 2 ] && allowed="$section refused (only $count)" ;;
    esac
    if [ -z "$allowed" ]; then
      fail "$name: POV-Ray refused it: ${section:-?} ${where:-} ${message:-$(grep -a 'error' "$case_dir/err.txt" | tr '\n' ' ')}${refused:+ (after: }$refused${refused:+)}"
      return
    fi
    # Leave that section and its object out and load the rest again.
    refused="$refused${refused:+, }$allowed"
    refused_sections="$refused_sections//--- $section|"
    pov_lines "$case_dir/load.inc" |
      awk -v s="//--- $section" '/^\/\/--- / { skip = ($0 == s) } !skip' > "$case_dir/rest.inc"
    mv "$case_dir/rest.inc" "$case_dir/load.inc"
    local kept="" shape
    for shape in $names; do
      [ "$(section_of_suffix "$shape")" = "$section" ] || kept="$kept $shape"
    done
    names=$kept
  done
  fail "$name: still refused after leaving out $refused"
}

# The bundled examples.
for x3d in "$repo"/examples/*.x3d; do
  [ -e "$x3d" ] || continue
  dir=$work/example-$(basename "$x3d" .x3d)
  mkdir -p "$dir"
  cp "$x3d" "$dir/"
  check_case example "examples/$(basename "$x3d")" "$dir/$(basename "$x3d")" \
    "$(grep -o "Transform DEF=[\"']pointData[^\"']*" "$x3d" | grep -vc ifs)"
done

# The preview scene renders with the include of the vase example, with no
# error and no warning.
preview() {
  local dir=$work/example-vase
  if [ ! -f "$dir/vase.inc" ]; then
    fail "examples/preview.pov: no include of examples/vase.x3d to show"
    return
  fi
  grep -av '^#declare pointArray' "$dir/vase.inc" > "$dir/vase-3.7.inc"
  cp "$repo/examples/preview.pov" "$dir/"
  (cd "$dir" && render preview.pov)
  local rc=$?
  if [ "$rc" = 0 ] && [ ! -s "$dir/fatal.txt" ] && [ ! -s "$dir/warn.txt" ] && [ -f "$dir/out.png" ]; then
    pass "examples/preview.pov renders"
  else
    fail "examples/preview.pov: $(cat "$dir/fatal.txt" "$dir/warn.txt" 2> /dev/null | tr '\n' ' ')"
  fi
}
preview

# Generated curves, under file names that are no POV-Ray identifiers and,
# for one, hold a carriage return that must not end the header's comment.
curve_names=([4]="4-point curve.x3d" [5]=$'curve\r5.x3d' [50]="curve.50.x3d" [5000]="curve5000.x3d")
for n in 4 5 50 5000; do
  dir=$work/curve-$n
  mkdir -p "$dir"
  x3d_wave "$n" "$dir/${curve_names[$n]}"
  check_case curve "curve of $n points ($(printf %q "${curve_names[$n]}"))" "$dir/${curve_names[$n]}" "$n"
done

# A file name of 250 characters: the declared names are cut to POV-Ray's
# 255 characters, the include's name, its header and the summary keep it.
long_name=$(printf 'a-long-name-%03d.' $(seq 1 20) | cut -c1-250)
dir=$work/long-name
mkdir -p "$dir"
x3d_wave 5 "$dir/$long_name.x3d"
check_case curve "curve under a file name of ${#long_name} characters" "$dir/$long_name.x3d" 5
longest=$(grep -a '^#declare [A-Za-z0-9_]* =.$' "$dir/$long_name.inc" | sed 's/^#declare \([A-Za-z0-9_]*\) =.$/\1/' |
  awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }')
if [ "$longest" = 255 ] &&
  [ "$(head -n 1 "$dir/$long_name.inc")" = "//   pointData from $long_name.x3d"$'\r' ] &&
  grep -aqF "$long_name.inc created" "$dir/summary.txt"; then
  pass "file name of ${#long_name} characters: longest declared name 255, the name kept elsewhere"
else
  fail "file name of ${#long_name} characters: longest declared name $longest, header $(head -c 40 "$dir/$long_name.inc" | tr -d '\r')..., summary $(head -c 40 "$dir/summary.txt")..."
fi

# Nested transforms at one place give no cone between them.
dir=$work/nested
mkdir -p "$dir"
make_nested "$dir/nested.x3d"
check_case curve "nested transforms at one place" "$dir/nested.x3d" 11
cones=$(grep -ac '^     cone{' "$dir/nested.inc")
if [ "$cones" = 4 ]; then
  pass "nested transforms at one place: 4 cones for 11 records at 5 places"
else
  fail "nested transforms at one place: $cones cones, expected 4"
fi

# The corpus, with every Transform name made a point-data name: the files
# in Blender's layout scanned by lines, the others read as XML.
if need_corpus "the corpus in POV-Ray"; then
  for x3d in "$corpus"/*.x3d; do
    [ -e "$x3d" ] || continue
    stem=$(basename "$x3d" .x3d)
    dir=$work/corpus-$stem
    mkdir -p "$dir"
    x3d_all_points "$x3d" "$dir/$stem.x3d"
    check_case corpus "corpus $stem" "$dir/$stem.x3d"
  done
fi

checks_end
