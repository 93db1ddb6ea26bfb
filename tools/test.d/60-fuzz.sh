#!/usr/bin/env bash
# Replays each fuzz target's committed seeds, then runs each target for a
# bounded time (a minute by default, OSTRAFEL_FUZZ_SECONDS otherwise), and
# fails on any finding.
#
# needs: clang libclang-rt-14-dev cmake make libexpat1-dev
set -eu -o pipefail
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
code=0
bash tools/fuzz.sh "${OSTRAFEL_FUZZ_SECONDS:-60}" | tee "$ostrafel_logs/fuzz-results.txt" || code=$?
# One line per target's seeds, seeds/NAME ok|FINDING ..., and one per
# target's run, NAME ok|FINDING ...
while read -r target status _; do
  case $target in
    seeds/*) what="the seeds of fuzz target ${target#seeds/}" ;;
    *) what="fuzz target $target" ;;
  esac
  case $status in
    ok) pass "$what" ;;
    FINDING) fail "$what" ;;
  esac
done < "$ostrafel_logs/fuzz-results.txt"
[ "$code" = 0 ] || [ "$checks_failed" != 0 ] || fail "tools/fuzz.sh exits $code"
stage_end
