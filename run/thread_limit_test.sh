#!/usr/bin/env bash
# The program on a system that runs out of threads: pthread_create fails
# after none, one or three threads (an LD_PRELOAD shim), on inputs large
# enough to be scanned in parts, plain and gzip-compressed. Each run gives
# the include and the warnings of a run with every thread it asks for, and
# exits 0.
#
# usage: thread_limit_test.sh OSTRAFEL SHIM
set -u
source "$(dirname "$0")/../tools/lib.sh"
ostrafel=$1
shim=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Under AddressSanitizer its runtime must come first.
preload=$shim
asan=$(ldd "$ostrafel" 2> /dev/null | awk '/libasan/ { print $3 }')
[ -n "$asan" ] && preload=$asan:$shim

# 40 000 records of about 300 bytes: 12 MB, many parts.
awk 'BEGIN {
  print "<X3D>\n<Scene>"
  for (i = 1; i <= 40000; ++i) {
    printf "<Transform DEF=\"pointData_%d_TRANSFORM\"\n translation=\"%d.25 %d.5 -%d\"\n", i, i % 97, i % 13, i % 7
    printf " scale=\"0.%d 0.1 0.1\"\n rotation=\"0 0 1 0\"\n>\n", 1 + i % 9
    print "<Transform DEF=\"pointData_" i "_ifs_TRANSFORM\"\n translation=\"0 0 0\"\n>\n</Transform>\n</Transform>"
  }
  print "</Scene>\n</X3D>"
}' > "$dir/plain.x3d"
gzip -c "$dir/plain.x3d" > "$dir/packed.x3d"

for input in plain packed; do
  "$ostrafel" "$dir/$input.x3d" > "$dir/out" 2> "$dir/err"; code=$?
  check "$input: converts with every thread (exit $code)" test "$code" = 0
  mv "$dir/$input.inc" "$dir/$input-all.inc"
  mv "$dir/err" "$dir/$input-all.err"
  for threads in 0 1 3; do
    env LD_PRELOAD="$preload" OSTRAFEL_SHIM_THREADS=$threads \
      "$ostrafel" "$dir/$input.x3d" > "$dir/out" 2> "$dir/err"; code=$?
    check "$input, $threads threads: exit 0 (got $code)" test "$code" = 0
    check "$input, $threads threads: the same include" cmp -s "$dir/$input.inc" "$dir/$input-all.inc"
    check "$input, $threads threads: the same warnings" cmp -s "$dir/err" "$dir/$input-all.err"
    rm -f "$dir/$input.inc"
  done
done
check "the record count is the input's" test "$(points_of "$dir/plain-all.inc")" = 40000
checks_end
