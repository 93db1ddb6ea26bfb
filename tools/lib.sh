# Shared pieces of the shell tests and of the stages of tools/test.sh:
# checks that count what they check, loud skips, quiet steps with a log,
# the one Release build, Xvfb and its windows, X3D files made for tests and
# the header lines of the golden include. Sourced, never run:
#
#   source "$(dirname "$0")/../tools/lib.sh"
#
# Every function is safe under `set -u`; none changes the caller's options.

ostrafel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ---------------------------------------------------------------------------
# Checks. Each script counts what it checks and ends with checks_end, which
# prints the counts it measured and exits 1 on any failure, 77 (CTest's
# "skipped") when it skipped every case, 0 otherwise.

checks_passed=0
checks_failed=0
checks_skipped=0
# true: print failures and skips only (tools/test.sh's runs, through
# $OSTRAFEL_QUIET_CHECKS).
checks_quiet=${OSTRAFEL_QUIET_CHECKS:-false}

pass() {  # pass DESCRIPTION
  checks_passed=$((checks_passed + 1))
  $checks_quiet || echo "ok   $*"
}

fail() {  # fail DESCRIPTION
  checks_failed=$((checks_failed + 1))
  echo "FAIL $*"
}

check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# skip DESCRIPTION: a case that could not run, on a line of its own, and in
# $OSTRAFEL_SKIP_LOG (tools/test.sh lists them all at its end).
skip() {
  checks_skipped=$((checks_skipped + 1))
  echo "SKIP $*"
  if [ -n "${OSTRAFEL_SKIP_LOG:-}" ]; then
    echo "$(basename "$0"): $*" >> "$OSTRAFEL_SKIP_LOG"
  fi
}

checks_end() {
  echo "$checks_passed passed, $checks_failed failed, $checks_skipped skipped"
  [ "$checks_failed" = 0 ] || exit 1
  [ "$checks_passed" != 0 ] || [ "$checks_skipped" = 0 ] || exit 77
  exit 0
}

# need_tool TOOL PACKAGE: true when TOOL is on the PATH; otherwise says
# which package holds it.
need_tool() {
  command -v "$1" > /dev/null && return 0
  echo "SKIP: $1 is not installed (Debian package $2)"
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] || echo "$(basename "$0"): $1 is not installed (Debian package $2)" >> "$OSTRAFEL_SKIP_LOG"
  return 1
}

in_ci() { [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; }

# corpus_dir: the real X3D files beside the project (../shared/corpus), or
# $OSTRAFEL_CORPUS.
corpus_dir() { echo "${OSTRAFEL_CORPUS:-$(dirname "$ostrafel_root")/shared/corpus}"; }

# need_corpus WHAT: true when the corpus is there. Otherwise a loud skip of
# WHAT, and in CI, which always has the corpus, a failure.
need_corpus() {
  local corpus
  corpus=$(corpus_dir)
  [ -d "$corpus" ] && return 0
  if in_ci; then
    fail "$1: no corpus at $corpus (CI always has it)"
  else
    skip "$1: no corpus at $corpus"
  fi
  return 1
}

wait_for() {  # wait_for SECONDS COMMAND...: polls every 0.1 s
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# ---------------------------------------------------------------------------
# Steps: one line each, their output in a log file.

ostrafel_logs=${OSTRAFEL_LOGS:-$ostrafel_root/build-logs}

# step DESCRIPTION COMMAND...: runs the command with its output in the log
# of the calling script; prints one line, and on failure the log's end and
# its path.
step() {
  local what=$1 log start code=0
  shift
  mkdir -p "$ostrafel_logs"
  log=$ostrafel_logs/$(basename "${0%.sh}").log
  start=$SECONDS
  printf '%s ... ' "$what"
  echo "== $what: $*" >> "$log"
  "$@" >> "$log" 2>&1 < /dev/null || code=$?
  if [ "$code" = 0 ]; then
    echo "done ($((SECONDS - start)) s)"
  else
    echo "FAILED (exit $code); the last lines of $log:"
    tail -n 30 "$log" | sed 's/^/  | /'
    return "$code"
  fi
}

# install_packages PACKAGE...: what is missing, installed through apt-get.
install_packages() { bash "$ostrafel_root/tools/install-deps.sh" "$@"; }

# The packages of a stage: its lines "# needs: PACKAGE...".
stage_packages() { sed -n 's/^# needs: //p' "$@" | tr ' ' '\n' | sed '/^$/d' | sort -u; }

# release_build: the Release program and its tests, with warnings as errors,
# made once per run in build-release/ (later calls find it up to date).
release_dir=$ostrafel_root/build-release
release_build() {
  step "configure the Release build (build-release/)" \
    cmake -S "$ostrafel_root" -B "$release_dir" -DCMAKE_BUILD_TYPE=Release \
    -DOSTRAFEL_TESTS=ON -DOSTRAFEL_WERROR=ON || return
  step "build it" cmake --build "$release_dir" -j"$(nproc)"
}

# release_needs_gtk: a failed check, and status 1, when the Release build
# found no GTK 3, without which the program has no desktop dialogs.
release_needs_gtk() {
  grep -q '^GTK3_FOUND:INTERNAL=1$' "$release_dir/CMakeCache.txt" && return
  fail "GTK 3 found: without it the program has no desktop dialogs"
  return 1
}

# scratch_dir: a new folder as $dir (mode 755, so that another user can
# reach it), removed at exit with whatever is mounted in it: a test adds
# each mount point to the array $mounts.
scratch_dir() {
  dir=$(mktemp -d)
  mounts=()
  trap scratch_cleanup EXIT
  chmod 755 "$dir"
}
scratch_cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chmod -R u+rwX "$dir" 2>/dev/null
  rm -rf "$dir"
}

# ---------------------------------------------------------------------------
# A virtual display and its windows.

xvfb_pid=
# start_xvfb DIR: a display of its own (its number chosen by Xvfb) as
# $DISPLAY; stop_xvfb ends it.
start_xvfb() {
  local dir=$1
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
  xvfb_pid=$!
  if ! wait_for 15 grep -qs . "$dir/display"; then
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    return 1
  fi
  export DISPLAY=:$(head -n 1 "$dir/display")
}
stop_xvfb() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null
  xvfb_pid=
}

window=
# find_window TITLE-REGEX: sets $window to a shown window of that title.
find_window() {
  window=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1)
  [ -n "$window" ]
}
# wait_window SECONDS TITLE-REGEX: waits for such a window, into $window.
wait_window() { wait_for "$1" find_window "$2"; }
no_window() {  # no_window TITLE-REGEX: no such window is shown
  [ -z "$(xdotool search --onlyvisible --name "$1" 2> /dev/null)" ]
}
# focus_window: the keyboard focus to $window (no window manager to ask).
focus_window() {
  local _
  for _ in $(seq 20); do
    timeout 10 xdotool windowfocus --sync "$window" 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}
screenshot() {  # screenshot NAME: into $OSTRAFEL_SCREENSHOTS, cut to what is drawn
  [ -n "${OSTRAFEL_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$OSTRAFEL_SCREENSHOTS"
  timeout 20 import -window root "$OSTRAFEL_SCREENSHOTS/$1.png" &&
    timeout 20 convert "$OSTRAFEL_SCREENSHOTS/$1.png" -trim +repage "$OSTRAFEL_SCREENSHOTS/$1.png"
}

# ---------------------------------------------------------------------------
# X3D files for tests, in the layout of Blender's exporter.

# x3d_record NAME X Y Z RADIUS [EOL]: one Transform, its DEF line and its
# translation, scale and rotation lines, each ended by EOL (a line feed).
x3d_record() {
  local eol=${6:-$'\n'}
  printf '<Transform DEF="%s_TRANSFORM"%s  translation="%s %s %s"%s  scale="%s %s %s"%s  rotation="0.000000 0.000000 1.000000 0.000000"%s' \
    "$1" "$eol" "$2" "$3" "$4" "$eol" "$5" "$5" "$5" "$eol" "$eol"
}

# x3d_curve FILE N: a scene of N point-data records, positions of six
# decimals as Blender writes them.
x3d_curve() {
  local i
  {
    echo '<X3D><Scene>'
    for ((i = 1; i <= $2; i++)); do
      x3d_record "$(printf 'pointData_%05d' "$i")" "$i.250000" "-$i.500000" 0.125000 0.100000
    done
    echo '</Scene></X3D>'
  } > "$1"
}

# x3d_wave N FILE: N points along a rising wave, each Transform holding its
# mesh's Transform ("ifs") as Blender nests them. Each x is written negative,
# so that it is positive after the sign change and the lathe takes it; y
# rises by at least 0.01 from point to point.
x3d_wave() {
  awk -v n="$1" 'BEGIN {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<X3D version=\"3.0\" profile=\"Immersive\">"
    print "<Scene>"
    step = 4 / (n - 1); if (step < 0.01) step = 0.01
    for (i = 0; i < n; i++) {
      t = i / (n - 1)
      printf "\t<Transform DEF=\"pointData_%04d_TRANSFORM\"\n", i + 1
      printf "\t           translation=\"%.6f %.6f %.6f\"\n", -(1.2 + 0.5 * sin(12.566 * t) + t), i * step, 0.8 * cos(9.425 * t)
      printf "\t           scale=\"0.050000 0.050000 0.050000\"\n"
      printf "\t           rotation=\"0.000000 0.000000 1.000000 0.000000\"\n"
      printf "\t           >\n"
      printf "\t\t<Transform DEF=\"pointData_%04d_ifs_TRANSFORM\"\n", i + 1
      printf "\t\t           translation=\"0.000000 0.000000 0.000000\"\n"
      printf "\t\t           scale=\"1.000000 1.000000 1.000000\"\n"
      printf "\t\t           rotation=\"1.000000 0.000000 0.000000 1.570796\"\n"
      printf "\t\t           >\n"
      printf "\t\t</Transform>\n"
      printf "\t</Transform>\n"
    }
    print "</Scene>"
    print "</X3D>"
  }' > "$2"
}

# x3d_all_points IN OUT: the same scene with every Transform a point, so
# that its include has all eight sections.
x3d_all_points() {
  sed -e 's/Transform DEF="/Transform DEF="pointData_/g' \
    -e "s/Transform DEF='/Transform DEF='pointData_/g" "$1" > "$2"
}

# ---------------------------------------------------------------------------
# The golden include (testing/worked_example.inc), shared with the C++ tests
# and the fuzz checks.

golden_include=$ostrafel_root/testing/worked_example.inc

# header_lines BASENAME: the six header lines of the include written for
# BASENAME.x3d, with their CR LF ends.
header_lines() {
  printf '//   pointData from %s.x3d\r\n' "$1"
  head -n 6 "$golden_include" | tail -n 5
}

# points_of INCLUDE: its pointDataCount.
points_of() { sed -n 's/^#declare pointDataCount = \([0-9]*\) ;\r$/\1/p' "$1"; }

# The version in project() of CMakeLists.txt.
project_version() {
  sed -n 's/^project(ostrafel VERSION \([0-9.]*\).*/\1/p' "$ostrafel_root/CMakeLists.txt"
}

# ---------------------------------------------------------------------------
# The stages of tools/test.sh.

junit_count() {  # junit_count ATTRIBUTE FILE
  grep -o -m 1 "[[:space:]]$1=\"[0-9]*\"" "$2" 2> /dev/null | head -n 1 | tr -dc 0-9
}

# ctest_run BUILD_DIR CTEST_ARG...: CTest in that build; its tests are
# counted (from its JUnit report) with the checks of the caller. A run that
# finds no test fails.
ctest_run() {
  local dir=$1 junit code=0 tests failures skipped name
  shift
  mkdir -p "$ostrafel_logs"
  junit=$ostrafel_logs/$(basename "${0%.sh}")-$(basename "$dir").xml
  rm -f "$junit"
  local skips_before=0
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] || skips_before=$(wc -l < "$OSTRAFEL_SKIP_LOG")
  # Only failing tests show their output, and of a GoogleTest program only
  # its failing cases (GTEST_BRIEF).
  GTEST_BRIEF=1 ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(nproc)" \
    --output-junit "$junit" "$@" || code=$?
  # The counts are attributes of <testsuite>, the report's first element.
  tests=$(junit_count tests "$junit")
  failures=$(junit_count failures "$junit")
  skipped=$(junit_count skipped "$junit")
  if [ -z "$tests" ] || [ "$tests" = 0 ]; then
    fail "CTest in $(basename "$dir") $*: no test ran (exit $code)"
    return 0
  fi
  checks_passed=$((checks_passed + tests - failures - skipped))
  checks_failed=$((checks_failed + failures))
  # Each skipped test by name with the reasons its output gives, for the
  # list at the end of the run; the lines that it put into that list itself
  # are folded into its own. The cases that a test which ran skipped inside
  # stay in the list, each a skip of its own: every skip counted is one line.
  local reasons kept=$dir/Testing/Temporary/skips.txt
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] || tail -n +$((skips_before + 1)) "$OSTRAFEL_SKIP_LOG" > "$kept"
  for name in $(sed -n 's/.*<testcase name="\([^"]*\)".*status="notrun".*/\1/p' "$junit"); do
    test_skip_reasons "$dir/Testing/Temporary/LastTest.log" "$name" > "$kept.reasons"
    reasons=$(awk '{ printf "%s%s", sep, $0; sep = "; " }' "$kept.reasons")
    echo "SKIP test $name: ${reasons:-exit 77 without a reason (its output: $dir/Testing/Temporary/LastTest.log)}"
    [ -n "${OSTRAFEL_SKIP_LOG:-}" ] || continue
    # A line "SCRIPT: REASON" of the test itself is one of its reasons.
    awk 'NR == FNR { r[$0] = 1; next } { t = $0; sub(/^[^:]*: /, "", t) } !(t in r)' "$kept.reasons" "$kept" > "$kept.new"
    mv "$kept.new" "$kept"
    echo "$(basename "$0"): test $name: ${reasons:-exit 77 without a reason}" >> "$kept"
  done
  if [ -n "${OSTRAFEL_SKIP_LOG:-}" ]; then
    { head -n "$skips_before" "$OSTRAFEL_SKIP_LOG"; cat "$kept"; } > "$kept.all"
    cat "$kept.all" > "$OSTRAFEL_SKIP_LOG"
    checks_skipped=$((checks_skipped + $(wc -l < "$kept")))
    rm -f "$kept" "$kept.reasons" "$kept.all"
  else
    checks_skipped=$((checks_skipped + skipped))
  fi
  if [ "$code" != 0 ] && [ "$failures" = 0 ]; then fail "CTest in $(basename "$dir") exits $code"; fi
  return 0
}

# test_skip_reasons LASTTEST_LOG NAME: the reasons that the output of test
# NAME gives for its skip, one a line (its lines "SKIP ..." or "SKIP: ...",
# without that word).
test_skip_reasons() {
  awk -v name="$2" '
    $0 ~ /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); inside = ($0 == name); out = 0; next }
    inside && /^Output:$/ { out = 1; next }
    inside && /^<end of output>$/ { inside = 0 }
    inside && out && /^SKIP:? / { sub(/^SKIP:? /, ""); print }
  ' "$1"
}

# run_test_script DESCRIPTION SCRIPT ARG...: a shell test as one test, with
# its exit status 77 as a skip. The skips that it put into the list of
# tools/test.sh each count, as they name their reasons; a skip of the whole
# that put none there is one with the reason that its output gave.
run_test_script() {
  local what=$1 code=0 before=0 added=0 output reasons
  shift
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] || before=$(wc -l < "$OSTRAFEL_SKIP_LOG")
  output=$(mktemp)
  bash "$@" > >(tee "$output") 2>&1 || code=$?
  wait
  [ -z "${OSTRAFEL_SKIP_LOG:-}" ] || added=$(($(wc -l < "$OSTRAFEL_SKIP_LOG") - before))
  checks_skipped=$((checks_skipped + added))
  reasons=$(sed -n 's/^SKIP:\{0,1\} //p' "$output" | awk '{ printf "%s%s", sep, $0; sep = "; " }')
  rm -f "$output"
  case $code in
    0) pass "$what" ;;
    77) [ "$added" != 0 ] || skip "$what: ${reasons:-it skipped every case (exit 77) without saying why}" ;;
    *) fail "$what (exit $code)" ;;
  esac
}

# stage_end: the stage's counts into $OSTRAFEL_COUNTS for the summary of
# tools/test.sh, then checks_end.
stage_end() {
  local name
  [ $((checks_passed + checks_failed + checks_skipped)) != 0 ] || fail "the stage ran no test"
  name=$(basename "${0%.sh}")
  name=${name#[0-9]*-}
  if [ -n "${OSTRAFEL_COUNTS:-}" ]; then
    echo "$name $((checks_passed + checks_failed + checks_skipped)) $checks_passed $checks_failed $checks_skipped" \
      >> "$OSTRAFEL_COUNTS"
  fi
  checks_end
}
