#!/usr/bin/env bash
# Generates a large X3D file (long geometry lines and some thousands of
# Transform records in the layout the scanner expects) in a temporary folder,
# then times a plain line count (wc -l) and the whole conversion on it and
# prints both in MB/s with their ratio. A measurement, not a test.
#
# Usage: tools/benchmark.sh [MEGABYTES [RECORDS]]   (default 300 MB, 5000 records)
set -eu
megabytes=${1:-300}
records=${2:-5000}
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-benchmark"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target ostrafel conversion_benchmark >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="$work/large.x3d"

# Each record: a Transform in the expected layout, the "_ifs" Transform that
# Blender writes below it, and geometry lines that make up the size.
awk -v megabytes="$megabytes" -v records="$records" 'BEGIN {
  block = megabytes * 1000000 / records
  points = ""
  for (i = 0; length(points) < block * 0.7; i++)
    points = points sprintf("%.6f %.6f %.6f, ", (i % 977) / 7.0, -(i % 131) / 3.0, (i % 59) / 11.0)
  indices = ""
  for (i = 0; length(indices) < block * 0.3 - 200; i++) indices = indices sprintf("%d %d %d -1, ", i, i + 1, i + 2)
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
  print "<X3D version=\"3.0\" profile=\"Immersive\">"
  print "\t<Scene>"
  for (r = 1; r <= records; r++) {
    name = (r % 4 == 0 ? "Mesh_" : "pointData_") sprintf("%04d", r)
    print "\t\t<Transform DEF=\"" name "_TRANSFORM\""
    printf "\t\t           translation=\"%.6f %.6f %.6f\"\n", r / 100.0, -r / 50.0, (r % 17) / 3.0
    print "\t\t           scale=\"0.100000 0.100000 0.100000\""
    print "\t\t           rotation=\"0.000000 0.707107 0.707107 3.141593\""
    print "\t\t           >"
    print "\t\t\t<Transform DEF=\"" name "_ifs_TRANSFORM\""
    print "\t\t\t           translation=\"0.000000 0.000000 0.000000\""
    print "\t\t\t           scale=\"1.000000 1.000000 1.000000\""
    print "\t\t\t           rotation=\"1.000000 0.000000 0.000000 0.000000\""
    print "\t\t\t           >"
    print "\t\t\t\t<Shape>"
    print "\t\t\t\t\t<IndexedFaceSet solid=\"true\""
    print "\t\t\t\t\t              coordIndex=\"" indices "\""
    print "\t\t\t\t\t              >"
    print "\t\t\t\t\t\t<Coordinate DEF=\"coords_" name "\""
    print "\t\t\t\t\t\t           point=\"" points "\""
    print "\t\t\t\t\t\t           />"
    print "\t\t\t\t\t</IndexedFaceSet>"
    print "\t\t\t\t</Shape>"
    print "\t\t\t</Transform>"
    print "\t\t</Transform>"
  }
  print "\t</Scene>"
  print "</X3D>"
}' >"$input"

size=$(stat -c %s "$input")
seconds() {  # runs "$@" with its output dropped and prints its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

wc -l "$input" >/dev/null  # brings the file into the page cache
wc_s=$(seconds wc -l "$input")
run_s=$(seconds "$build/run/ostrafel" "$input")
# Best of three for both, against noise.
for _ in 1 2; do
  s=$(seconds wc -l "$input"); wc_s=$(awk -v a="$wc_s" -v b="$s" 'BEGIN { print (b < a ? b : a) }')
  s=$(seconds "$build/run/ostrafel" "$input"); run_s=$(awk -v a="$run_s" -v b="$s" 'BEGIN { print (b < a ? b : a) }')
done

echo "input           $input"
echo "size            $size bytes, $(wc -l <"$input") lines, $records Transform records (+ as many _ifs)"
echo "--- conversion_benchmark (in-process times)"
"$build/run/conversion_benchmark" "$input"
echo "--- whole processes, best of three"
awk -v size="$size" -v w="$wc_s" -v r="$run_s" 'BEGIN {
  mb = size / 1e6
  printf "wc -l           %.3f s  %8.1f MB/s\n", w, mb / w
  printf "ostrafel FILE   %.3f s  %8.1f MB/s\n", r, mb / r
  printf "ratio           %.2f (conversion time / line count time)\n", r / w
}'
if [ -x /usr/bin/time ]; then
  rss=$( { /usr/bin/time -v "$build/run/ostrafel" "$input" >/dev/null; } 2>&1 |
         awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
  echo "peak RSS        $rss KB (ostrafel FILE)"
  rss=$( { /usr/bin/time -v wc -l "$input" >/dev/null; } 2>&1 |
         awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
  echo "peak RSS        $rss KB (wc -l)"
fi
