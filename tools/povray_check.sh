# Loads the include that ostrafel writes for an X3D file into a real POV-Ray
# and checks that the program warned of a refusal exactly when POV-Ray
# refuses the include, that the warnings name the sections that POV-Ray
# refuses and POV-Ray's own reason. Shared by the shell tests that load
# includes (run/povray_warnings_test.sh, testing/blender/). Sourced after the
# caller has defined pass DESCRIPTION and fail DESCRIPTION (tools/lib.sh's or
# its own):
#
#   povray_setup 3.7|3.8 POVRAY38 WORK || exit $?
#   povray_check NAME X3D
#
# It uses $ostrafel (the program, an absolute path) and sets $version and
# $povray (the POV-Ray command). POV-Ray 3.7 (Debian's povray) has no "array
# mixed": it loads the include that "ostrafel --povray 3.7" writes,
# unchanged, after a check that this one differs from the default include in
# the point array only, and it is judged by the warnings of that run. POV-Ray
# 3.8 loads the default include unchanged, judged by the default run's.
# $povray_refusals counts the cases that POV-Ray refused as warned.

povray_refusals=0

# povray_skip REASON: says why POV-Ray cannot be tried, also into the list
# of skips of tools/test.sh ($OSTRAFEL_SKIP_LOG).
povray_skip() {
  echo "SKIP: $*"
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] || echo "$(basename "$0"): $*" >> "$OSTRAFEL_SKIP_LOG"
}

# povray_setup VERSION POVRAY38 WORK: that POV-Ray as $povray, with a
# configuration of its own under WORK ($HOME is moved there); 77 when it is
# missing or cannot render here (1 for POV-Ray 3.8 in CI, which always has
# the build beside the project), 2 for another VERSION.
povray_setup() {
  local missing=77
  if [ "$1" = 3.8 ] && { [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; }; then missing=1; fi
  version=$1
  local povray38=$2 work=$3 probe
  export HOME=$work/home
  mkdir -p "$HOME/.povray/3.7"
  : > "$HOME/.povray/3.7/povray.conf"
  case $version in
    3.7) povray=(povray) ;;
    3.8) povray=("$povray38") ;;
    *) echo "POV-Ray version $version: 3.7 or 3.8" >&2; return 2 ;;
  esac
  # A trial scene shows whether this POV-Ray runs at all here. A POV-Ray
  # built for other processors dies of a signal; the braces keep bash's own
  # line about that out of the output, and the skip says the exit status.
  mkdir -p "$work/probe"
  printf '#version 3.7;\nsphere { 0, 1 pigment { rgb 1 } }\ncamera { location -4*z look_at 0 }\n' > "$work/probe/p.pov"
  if ! command -v "${povray[0]}" > /dev/null 2>&1; then
    [ "$missing" = 77 ] || echo "FAIL POV-Ray $version (${povray[0]}) is not there (CI always has it)"
    povray_skip "POV-Ray $version (${povray[0]}) is not installed"
    return "$missing"
  fi
  { (cd "$work/probe" && "${povray[@]}" +Ip.pov +Op.png +W8 +H8 -D -V -GA > out.txt 2>&1); } 2> /dev/null
  probe=$?
  if [ "$probe" != 0 ] || [ ! -f "$work/probe/p.png" ]; then
    [ "$missing" = 77 ] || echo "FAIL POV-Ray $version (${povray[0]}) cannot render here (CI always can)"
    povray_skip "POV-Ray $version (${povray[0]}) cannot render here (exit $probe): $(tail -c 300 "$work/probe/out.txt" | tr '\n' ' ')"
    return "$missing"
  fi
}

# povray_check NAME X3D: converts X3D and loads its include.
povray_check() {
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
  if grep -Ev '^ostrafel: (warning|note): ' "$dir/stderr.txt" | grep -q .; then
    fail "$name: standard error holds more than notes and warnings: $(cat "$dir/stderr.txt")"
    return
  fi
  count=$(grep -a '^#declare pointDataCount = ' "$inc" | sed 's/^#declare pointDataCount = \([0-9]*\) ;\r$/\1/')
  count=${count:-0}
  names=$(grep -a '^#declare [A-Za-z0-9_]* =.$' "$inc" | sed 's/^#declare \([A-Za-z0-9_]*\) =.$/\1/')
  if [ "$version" = 3.7 ]; then
    # The include written for POV-Ray 3.7, loaded as it is: beside the
    # point array it is the default one byte for byte.
    mkdir -p "$dir/v37"
    cp "$x3d" "$dir/v37/"
    if ! "$ostrafel" --povray 3.7 "$dir/v37/$(basename "$x3d")" > /dev/null 2> "$dir/v37/stderr.txt"; then
      fail "$name: ostrafel --povray 3.7 failed: $(cat "$dir/v37/stderr.txt")"
      return
    fi
    # The warnings of the include that POV-Ray 3.7 loads.
    cp "$dir/v37/stderr.txt" "$dir/stderr.txt"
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
  grep -q 'POV-Ray refuses the include' "$dir/stderr.txt" && warned=yes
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
    [ "$refused" = yes ] && povray_refusals=$((povray_refusals + 1))
    pass "$name | $count points | warned: ${rules:-none} | POV-Ray $version: $([ "$refused" = yes ] && echo "refused: $reason${refused_sections:+ (sections: }$refused_sections${refused_sections:+)}" || echo loaded)"
  elif [ "$refused" = yes ]; then
    fail "$name: POV-Ray $version refused it (\"$reason\") without a warning of a refusal; warnings: ${rules:-none}"
  else
    fail "$name: warned of a refusal, but POV-Ray $version loaded it; warnings: $(cat "$dir/stderr.txt")"
  fi
}

# POV-Ray's line N of a file: it ends a line at CR LF and at a lone CR.
pov_lines() { sed 's/\r$//' "$1" | tr '\r' '\n'; }
