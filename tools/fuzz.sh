#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ in build-fuzz/ (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer), replays each target's
# committed seeds (fuzz/corpus/TARGET/, where findings are kept once fixed),
# each read whole, and then runs each target for SECONDS, all at once,
# starting from those seeds and from the small files of the corpus beside
# the repository, when present. Fails when a seed or an input found breaks
# one of its target's properties or crashes; a found input is kept in
# build-fuzz/findings/, to be copied into the target's seeds.
#
# usage: tools/fuzz.sh SECONDS [WORKDIR]
#   WORKDIR keeps the inputs found, so that later runs go on from them
#   (default: a fresh folder in build-fuzz/).
# OSTRAFEL_FUZZ_MAX_LEN caps the inputs' length (default 1024 bytes, at which
# a target runs several times as often a second as at the 16 kB of the
# largest seeds; the reads of changing sizes and the padded inputs still
# bring block ends and long lines). 0 lets libFuzzer choose, from the seeds.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
seconds=$1
max_len=${OSTRAFEL_FUZZ_MAX_LEN:-1024}
bash tools/install-deps.sh clang libclang-rt-14-dev cmake make libexpat1-dev

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTRAFEL_FUZZ=ON -DOSTRAFEL_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target line_reader_fuzzer scanner_fuzzer conversion_fuzzer xml_reader_fuzzer >/dev/null

work=${2:-build-fuzz/run-$(date +%s)}
mkdir -p "$work" build-fuzz/findings
# Small real files as further seeds; they are read, never written.
extra=build-fuzz/corpus-seeds
rm -rf "$extra" && mkdir -p "$extra"
corpus=${OSTRAFEL_CORPUS:-$(dirname "$repo")/shared/corpus}
if [ -d "$corpus" ]; then
  find "$corpus" -name '*.x3d' -size -16k -exec cp {} "$extra" \;
else
  echo "no corpus at $corpus: committed seeds only"
fi

targets=(line_reader scanner conversion xml_reader)
failed=0
# The committed seeds, each a run of its own: the fuzzing below cuts them at
# max_len, and a finding must fail the run however long it is.
for t in "${targets[@]}"; do
  seeds=(fuzz/corpus/"$t"/*)
  if build-fuzz/fuzz/${t}_fuzzer -timeout=20 -rss_limit_mb=2560 "${seeds[@]}" > "$work/$t-seeds.log" 2>&1; then
    status=ok
  else
    status=FINDING
    failed=1
  fi
  printf '%-17s %-8s %s seeds replayed\n' "seeds/$t" "$status" "${#seeds[@]}"
  if [ "$status" != ok ]; then
    grep -E 'property broken|include:|ERROR|SUMMARY|Running:' "$work/$t-seeds.log" | head -n 20
  fi
done

for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  build-fuzz/fuzz/${t}_fuzzer -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
    "$work/$t" "fuzz/corpus/$t" "$extra" > "$work/$t.log" 2>&1 &
  echo $! > "$work/$t.pid"
done

for t in "${targets[@]}"; do
  if wait "$(cat "$work/$t.pid")"; then status=ok; else status=FINDING; failed=1; fi
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$work/$t.log" | tail -n 1)
  # A target that stopped at a finding has no total: its last status line.
  if [ -z "$runs" ]; then
    runs=$(grep -o '^#[0-9]*' "$work/$t.log" | tail -n 1 | tr -d '#')
    runs="${runs:-0} or more"
  fi
  printf '%-12s %-8s %s executions in %s s\n' "$t" "$status" "${runs:-?}" "$seconds"
  if [ "$status" != ok ]; then
    grep -E 'property broken|include:|ERROR|SUMMARY|Test unit written' "$work/$t.log" | head -n 20
  fi
done
exit "$failed"
