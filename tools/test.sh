#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: each stage of
# tools/test.d in turn, each in build folders of its own (never build/, which
# is the user's). It ends with the skipped cases, each with its reason, a
# table of the counts measured in each stage (tests passed, failed, tests
# or cases skipped, the stage's time) and the verdict.
#
# usage: tools/test.sh [STAGE...]
#   STAGE: the name of a stage without its number (build, povray, windows,
#   readme, ...); all of them by default.
#
# Logs (apt's output, the builds, each stage's CTest report) are kept in
# build-logs/; skipped cases are listed there in skipped.txt. Of the tests
# and checks only the failing ones show their output; each stage's steps
# print one line each.
set -eu
source "$(dirname "$0")/lib.sh"
cd "$ostrafel_root"

stages=()
for stage in tools/test.d/[0-9]*.sh; do
  name=$(basename "$stage" .sh)
  name=${name#[0-9]*-}
  if [ $# = 0 ] || printf '%s\n' "$@" | grep -qx "$name"; then stages+=("$stage"); fi
done
if [ ${#stages[@]} = 0 ]; then
  echo "no stage named $*; the stages:" $(ls tools/test.d/[0-9]*.sh | sed 's#.*/[0-9]*-##; s#\.sh$##')
  exit 2
fi

# The logs of the last run go; apt's log (tools/try.sh's too) is kept.
mkdir -p "$ostrafel_logs"
find "$ostrafel_logs" -mindepth 1 -maxdepth 1 ! -name apt.log -exec rm -rf {} +
export OSTRAFEL_LOGS=$ostrafel_logs
export OSTRAFEL_SKIP_LOG=$ostrafel_logs/skipped.txt
export OSTRAFEL_COUNTS=$ostrafel_logs/counts.txt
# The checks that pass are counted, not printed.
export OSTRAFEL_QUIET_CHECKS=true
: > "$OSTRAFEL_SKIP_LOG"
: > "$OSTRAFEL_COUNTS"

# Every package of every stage at once: one list, one question.
install_packages $(stage_packages "${stages[@]}")

failed_stages=()
times=()
for stage in "${stages[@]}"; do
  name=$(basename "$stage" .sh)
  name=${name#[0-9]*-}
  echo
  echo "== $stage"
  start=$SECONDS
  skips_before=$(wc -l < "$OSTRAFEL_SKIP_LOG")
  code=0
  bash "$stage" < /dev/null || code=$?
  times+=("$name $((SECONDS - start)) $(($(wc -l < "$OSTRAFEL_SKIP_LOG") - skips_before))")
  if [ "$code" != 0 ] && [ "$code" != 77 ]; then failed_stages+=("$name"); fi
  # A stage that stopped before counting is a failure of its own.
  grep -q "^$name " "$OSTRAFEL_COUNTS" || echo "$name 1 0 1 0" >> "$OSTRAFEL_COUNTS"
done

echo
if [ -s "$OSTRAFEL_SKIP_LOG" ]; then
  echo "skipped ($(wc -l < "$OSTRAFEL_SKIP_LOG")):"
  sed 's/^/  /' "$OSTRAFEL_SKIP_LOG"
  echo
fi
# A table: per stage the tests run (passed, failed), the tests and cases
# skipped, each a line of the list above, and the seconds it took; then the
# verdict. A stage that counted its skips otherwise says so.
total_passed=0 total_failed=0 total_skipped=0
printf '%-14s %7s %7s %8s %6s\n' stage passed failed skipped time
for entry in "${times[@]}"; do
  read -r name seconds skipped <<< "$entry"
  read -r _ passed failed counted < <(awk -v n="$name" '$1 == n { p += $3; f += $4; s += $5 }
    END { print n, p + 0, f + 0, s + 0 }' "$OSTRAFEL_COUNTS")
  printf '%-14s %7s %7s %8s %5ss%s\n' "$name" "$passed" "$failed" "$skipped" "$seconds" \
    "$([ "$counted" = "$skipped" ] || echo "  (it counted $counted skips)")"
  total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
  total_skipped=$((total_skipped + skipped))
done
if [ ${#failed_stages[@]} = 0 ] && [ "$total_failed" = 0 ]; then
  echo "tests passed: $total_passed passed, $total_skipped skipped$([ "$total_skipped" = 0 ] || echo " (listed above)")"
else
  echo "tests FAILED: $total_failed failed${failed_stages[*]:+ (stages: ${failed_stages[*]})}, $total_passed passed, $total_skipped skipped"
  exit 1
fi
