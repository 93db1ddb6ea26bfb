#!/usr/bin/env bash
# Times the program on five workloads against an anchor each and prints a
# table: every time is the median of PAIRS interleaved runs (anchor, program,
# anchor, program, ...), every ratio the median of the pairs' ratios; memory
# is the peak RSS minus that of a run on a file of one line end. A measurement, not a
# test: it prints figures and fails only when a run fails.
#
#   A  200 MB in Blender's layout, 30 000 points        anchor: wc -l
#   B  10^6 points in the layout of examples/curve.x3d  anchor: dd ... conv=fsync
#   C  one 200 MB line that opens with a Transform DEF  anchor: wc -l; memory
#      against the line's length
#   D  examples/curve.x3d from the command line         anchor: /bin/true; the
#      shared libraries the run maps, and whether any is GTK's
#   E  A's scene in another layout (each element on one line, single quotes,
#      187 MB), read as XML, program and anchors held to one processor
#      (taskset -c): anchor a memchr pass over the file (bench/memchr_pass),
#      and again xmllint --stream --noout where it is installed
#
# With --reference PROGRAM (for instance the build of an earlier commit), that
# program runs in the same interleaved rounds, its figures stand beside the
# new ones, and each workload's include files from both are compared by their
# SHA-256 sums (a failure where those of A to D differ; E's are told
# apart, as a program from before the XML reading writes another include
# for it).
#
# usage: tools/benchmark.sh [--reference PROGRAM] [--pairs N] [--small]
#   --small  workloads of a tenth of the size (a quick look, not the figures)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-benchmark"
reference=
pairs=7
scale=1
while [ $# -gt 0 ]; do
  case $1 in
    --reference) reference=$(realpath "$2"); shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    --small) scale=10; shift ;;
    *) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target ostrafel workload_generator process_timer memchr_pass >/dev/null
program="$build/run/ostrafel"
timer="$build/bench/process_timer"

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrafel-benchmark.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "generating the workloads in $work ..." >&2
"$build/bench/workload_generator" blender "$work/A.x3d" $((30000 / scale))
"$build/bench/workload_generator" curve "$work/B.x3d" $((1000000 / scale))
"$build/bench/workload_generator" longline "$work/C.x3d" $((200000000 / scale))
"$build/bench/workload_generator" otherlayout "$work/E.x3d" $((30000 / scale))
cp "$repo/examples/curve.x3d" "$work/D.x3d"
echo > "$work/empty.x3d"  # one line end: a file of no bytes is refused
line_bytes=$(wc -L < "$work/C.x3d")

# measure LABEL CMD...: one timed run, appended to $work/LABEL as "seconds kB".
measure() {
  local label=$1; shift
  "$timer" "$@" >> "$work/$label"
}
median() {  # median of column $2 of file $1
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}
# ratios FILE_A FILE_B: the median of the line-by-line ratios of column 1.
ratios() {
  paste -d' ' "$1" "$2" | awk '{ print $1 / $3 }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}
# The peak RSS of a run on a file of one empty line, which the memory figures leave out.
for _ in 1 2 3; do
  measure empty.new "$program" "$work/empty.x3d"
  [ -z "$reference" ] || measure empty.ref "$reference" "$work/empty.x3d"
done

identical=yes
e_identical=yes  # E's apart: a reference from before the XML reading writes another include
# The processor that E's runs are held to: the first this process may run on.
one_cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
pin=()  # the command that the programs of a workload run under
# run_workload NAME INPUT ANCHOR...: PAIRS rounds of anchor, [reference,]
# program. Each program run replaces the include that the run before it
# left, as a user converting a scene again does: replacing one costs the
# freeing of its blocks in the rename, and both programs are to be timed
# alike.
run_workload() {
  local name=$1 input=$2; shift 2
  local inc=${input%.x3d}.inc
  wc -l "$input" >/dev/null  # the page cache holds the input from here on
  "$program" "$input" >/dev/null 2>&1  # the include that the first run replaces
  for _ in $(seq "$pairs"); do
    measure "$name.anchor" "$@"
    if [ -n "$reference" ]; then
      measure "$name.ref" "${pin[@]}" "$reference" "$input"
      ref_sum=$(sha256sum < "$inc")  # read only: the include stays to be replaced
    fi
    measure "$name.new" "${pin[@]}" "$program" "$input"
    if [ -n "$reference" ] && [ "$(sha256sum < "$inc")" != "$ref_sum" ]; then
      echo "$name: the includes of the two programs differ" >&2
      case $name in E*) e_identical=no ;; *) identical=no ;; esac
    fi
  done
}
run_workload A "$work/A.x3d" /usr/bin/wc -l "$work/A.x3d"
# The dd copy, too, replaces the copy of the round before: its truncation
# frees the old file's blocks, as the program's rename does for its include.
/bin/dd if="$work/B.x3d" of="$work/copy" bs=1M status=none
run_workload B "$work/B.x3d" /bin/dd if="$work/B.x3d" of="$work/copy" bs=1M conv=fsync status=none
run_workload C "$work/C.x3d" /usr/bin/wc -l "$work/C.x3d"
run_workload D "$work/D.x3d" /bin/true
pin=(/usr/bin/taskset -c "$one_cpu")
run_workload E "$work/E.x3d" "${pin[@]}" "$build/bench/memchr_pass" "$work/E.x3d"
xmllint=$(command -v xmllint || true)
[ -z "$xmllint" ] || run_workload Ex "$work/E.x3d" "${pin[@]}" "$xmllint" --stream --noout "$work/E.x3d"
pin=()

# mapped PROGRAM: the shared objects that a named-file run loads, and how
# many of them are GTK's or GLib's.
mapped() {
  LD_DEBUG=files "$1" "$work/D.x3d" 2>&1 >/dev/null |
    awk '/file=.*\[0\];  generating link map/ { n++; if ($0 ~ /lib(gtk|gdk|glib|gobject)-/) g++ }
         END { printf "%d libraries, %d of GTK/GLib", n + 0, g + 0 }'
}

mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
row() {  # row NAME WHAT SIDE(new|ref)
  local name=$1 side=$3 anchor program ratio rss empty
  anchor=$(median "$work/$name.anchor" 1)
  program=$(median "$work/$name.$side" 1)
  ratio=$(ratios "$work/$name.$side" "$work/$name.anchor")
  rss=$(median "$work/$name.$side" 2)
  empty=$(median "$work/empty.$side" 2)
  local added
  added=$(awk -v a="$rss" -v b="$empty" 'BEGIN { print (a - b) / 1000 }')
  printf '| %s | %s | %.4f s | %.4f s | %s × | +%.1f MB%s |\n' "${name%x}" "$2" "$anchor" "$program" \
    "$ratio" "$added" "$(case $name in
      B) awk -v a="$added" 'BEGIN { printf " (%.0f bytes a point)", a * 1e6 / '$((1000000 / scale))' }' ;;
      C) awk -v a="$added" -v l="$line_bytes" 'BEGIN { printf " (%.2f × the line)", a * 1e6 / l }' ;;
    esac)"
}

echo
echo "inputs: A $(mb "$(stat -c %s "$work/A.x3d")"), B $(mb "$(stat -c %s "$work/B.x3d")")," \
  "C $(mb "$(stat -c %s "$work/C.x3d")") (longest line $(mb "$line_bytes")), D $(stat -c %s "$work/D.x3d") B," \
  "E $(mb "$(stat -c %s "$work/E.x3d")") on processor $one_cpu;" \
  "$pairs interleaved pairs; $(nproc) CPUs; $(uname -r)"
echo "outputs: B's include $(mb "$(stat -c %s "$work/B.inc")")"
for side in ref new; do
  if [ "$side" = ref ]; then
    [ -n "$reference" ] || continue
    echo; echo "reference: $reference"
  else
    echo; echo "this build: $program"
  fi
  echo "| workload | anchor | anchor time | program time | ratio | peak RSS added |"
  echo "|---|---|---|---|---|---|"
  row A "wc -l" "$side"
  row B "dd bs=1M conv=fsync" "$side"
  row C "wc -l" "$side"
  row D "/bin/true" "$side"
  row E "memchr pass" "$side"
  [ -z "$xmllint" ] || row Ex "xmllint --stream --noout" "$side"
  prog=$program; [ "$side" = ref ] && prog=$reference
  echo "D maps $(mapped "$prog")"
done
if [ -n "$reference" ]; then
  echo
  echo "includes identical to the reference's on A to D: $identical; on E: $e_identical"
  [ "$identical" = yes ]
fi
