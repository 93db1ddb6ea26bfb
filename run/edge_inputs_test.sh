#!/usr/bin/env bash
# Inputs at the edges, with the program as a process: an empty file, a file
# of zero bytes, one line of 200 MB without a line end, 100 000 Transform
# lines, a UTF-8 file with a byte-order mark and names in several scripts,
# CR-only line ends. None may crash, and each include must be what its input
# asks for. Prints the peak memory and time of each run: they are figures to
# read (memory should follow the longest line and the number of records, not
# the size of the input), not conditions of the test.
#
# usage: edge_inputs_test.sh OSTRAFEL
set -u
source "$(dirname "$0")/../tools/lib.sh"
checks_quiet=true
ostrafel=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
figures=()
have_time=false
[ -x /usr/bin/time ] && have_time=true
$have_time || echo "(no /usr/bin/time, Debian package time: no figures of memory and time)"

# convert NAME FILE: runs the program on FILE, checks that it converted, and
# notes its peak memory and time.
convert() {
  local name=$1 file=$2 code rss seconds
  if $have_time; then
    /usr/bin/time -v -o "$dir/time" "$ostrafel" "$file" > "$dir/out" 2> "$dir/err"; code=$?
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time")
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time")
  else
    "$ostrafel" "$file" > "$dir/out" 2> "$dir/err"; code=$?
    rss=?; seconds=?
  fi
  check "$name: exit status 0 (got $code)" test "$code" = 0
  check "$name: nothing but notes and warnings on standard error" \
    test -z "$(grep -avE '^ostrafel: (warning|note): ' "$dir/err")"
  check "$name: no line of standard error longer than 1000 characters" \
    test -z "$(awk 'length($0) > 1000' "$dir/err")"
  local inc=${file%????}.inc
  check "$name: every line of the include ends in CR LF" \
    test "$(LC_ALL=C grep -c $'[^\r]$\\|^$' "$inc")" = 0
  figures+=("$(printf '%-36s %12s bytes  %9s kB peak  %8s s  %12s include bytes' \
    "$name" "$(stat -c %s "$file")" "$rss" "$seconds" "$(stat -c %s "$inc")")")
}

header_only() {  # header_only NAME INCLUDE BASENAME
  check "$1: the include is the header alone" cmp -s "$2" <(header_lines "$3")
}

# -- An empty file, as a failed export leaves it: refused, and the earlier
# include kept.
: > "$dir/empty.x3d"
echo "earlier include" > "$dir/empty.inc"
code=0
"$ostrafel" "$dir/empty.x3d" > "$dir/out" 2> "$dir/err" || code=$?
check "empty file: exit status 1 (got $code)" test "$code" = 1
check "empty file: refused as empty" \
  test "$(cat "$dir/err")" = "ostrafel: cannot read $dir/empty.x3d: the file is empty"
check "empty file: the earlier include is kept" test "$(cat "$dir/empty.inc")" = "earlier include"

# -- A file of one line end only.
echo > "$dir/newline.x3d"
convert "one line end" "$dir/newline.x3d"
header_only "one line end" "$dir/newline.inc" newline

# -- A file of zero bytes (10 MB of them: ten million empty lines).
head -c 10000000 /dev/zero > "$dir/zeros.x3d"
convert "10 MB of zero bytes" "$dir/zeros.x3d"
header_only "zero bytes" "$dir/zeros.inc" zeros

# -- One line of 200 MB without a line end: numbers, as in a mesh, and 200
# MB of spaces and tabs with "<Transform DEF=" at their end, so that the
# whole line is taken, followed by Blender's attribute lines (without them
# the file is in no layout that the line scan reads, and the XML reading
# finds the Transform cut off).
head -c 200000000 /dev/zero | tr '\0' '7' > "$dir/long.x3d"
convert "one 200 MB line" "$dir/long.x3d"
header_only "one 200 MB line" "$dir/long.inc" long
{ yes $' \t' | tr -d '\n' | head -c 200000000
  printf '<Transform DEF="pointData_1_TRANSFORM"\n translation="1.0 2.0 3.0"\n scale="0.5 0.5 0.5"\n'; } > "$dir/longdef.x3d"
convert "one 200 MB line ending in a DEF" "$dir/longdef.x3d"
check "200 MB DEF line: one point-data record" test "$(points_of "$dir/longdef.inc")" = 1
rm -f "$dir"/long*.x3d "$dir"/long*.inc

# -- A value of 20 MB: a number without "." comes through whole, into
# every section that names the point.
{
  printf '<Transform DEF="pointData_1_TRANSFORM"\n  translation="'
  head -c 20000000 /dev/zero | tr '\0' '7'
  printf ' 1 2"\n  scale="1 1 1"\n  rotation="0 0 1 0"\n'
} > "$dir/value.x3d"
convert "one value of 20 MB" "$dir/value.x3d"
check "20 MB value: one point-data record" test "$(points_of "$dir/value.inc")" = 1
rm -f "$dir"/value.*

# -- 100 000 Transform lines, and 10 000 to compare.
for n in 10000 100000; do
  for ((i = 1; i <= n; i++)); do x3d_record "pointData_$i" "-$i.123456" "$i.5" "0.25" "0.1" $'\n'; done \
    > "$dir/many$n.x3d"
  convert "$n Transform lines" "$dir/many$n.x3d"
  check "$n Transform lines: all are point data" test "$(points_of "$dir/many$n.inc")" = "$n"
  check "$n Transform lines: the summary says so" grep -qx "$n  points" "$dir/out"
done
rm -f "$dir"/many*

# -- 200 MB of short geometry lines around a few records: memory stays
# small, whatever the size of the input.
{
  x3d_record pointData_a 1 2 3 0.5 $'\n'
  line='          0.123456 0.234567 0.345678, 0.456789 0.567890 0.678901,'
  yes "$line" | head -c 200000000
  x3d_record pointData_b 4 5 6 0.5 $'\n'
} > "$dir/bulk.x3d"
convert "200 MB of geometry lines, 2 records" "$dir/bulk.x3d"
check "200 MB of lines: both records" test "$(points_of "$dir/bulk.inc")" = 2
rm -f "$dir"/bulk*

# -- UTF-8 with a byte-order mark and names in several scripts, in a folder
# and a file named in several scripts. The name's UTF-8 comes through to the
# include's name and the summary; the header comment holds the name in the
# code page, where a character it lacks is "?".
folder=$dir/$'\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0 \xe6\x9b\xb2\xe7\xb7\x9a'   # Папка 曲線
mkdir "$folder"
name=$'kurv\xc3\xa9 \xe6\x9b\xb2\xe7\xb7\x9a'  # kurvé 曲線
{
  printf '\xef\xbb\xbf'
  x3d_record $'pointData_\xd0\xba\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb0\xd1\x8f' 1.5 2.5 3.5 0.1 $'\n'  # кривая
  x3d_record $'pointData_\xe6\x9b\xb2\xe7\xb7\x9a' 2.5 3.5 4.5 0.2 $'\n'                        # 曲線
  x3d_record $'pointData_\xce\xba\xce\xb1\xce\xbc\xcf\x80\xcf\x8d\xce\xbb\xce\xb7' 3 4 5 0.3 $'\n'  # καμπύλη
  x3d_record $'pointData_\xd9\x85\xd9\x86\xd8\xad\xd9\x86\xd9\x89' 4 5 6 0.4 $'\n'              # منحنى
  x3d_record $'pointData_\xf0\x9f\x98\x80' 5 6 7 0.5 $'\n'                                      # 😀
  x3d_record $'\xd0\x9a\xd0\xb0\xd0\xbc\xd0\xb5\xd1\x80\xd0\xb0' 9 9 9 1 $'\n'                  # Камера
} > "$folder/$name.x3d"
cp "$folder/$name.x3d" "$dir/utf8-before"
convert "UTF-8, byte-order mark, 6 scripts" "$folder/$name.x3d"
check "UTF-8: the include has the input's name, bytes unchanged" test -f "$folder/$name.inc"
check "UTF-8: five point-data records of six" test "$(points_of "$folder/$name.inc")" = 5
check "UTF-8: the summary names the include in UTF-8" grep -qx "$name.inc created " "$dir/out"
check "UTF-8: the header names it in the code page" \
  test "$(head -n 1 "$folder/$name.inc")" = $'//   pointData from kurv\xe9 ??.x3d\r'
check "UTF-8: the input is unchanged" cmp -s "$folder/$name.x3d" "$dir/utf8-before"
check "UTF-8: the first record's x follows the mark" \
  grep -q $'^#declare pointArray\\[0\\]\\[0\\] = <-1.5 , 2.5 , 3.5>  ;\r$' "$folder/$name.inc"

# -- CR-only, CR LF and LF line ends give the same include.
for ends in lf crlf cr; do
  mkdir "$dir/$ends"
  case $ends in
    lf) eol=$'\n' ;;
    crlf) eol=$'\r\n' ;;
    cr) eol=$'\r' ;;
  esac
  for i in 1 2 3 4 5; do x3d_record "pointData_$i" "$i.000000" "-$i.500000" "0.250000" "0.100000" "$eol"; done \
    > "$dir/$ends/curve.x3d"
  convert "5 records, $ends line ends" "$dir/$ends/curve.x3d"
done
check "CR-only line ends: five records" test "$(points_of "$dir/cr/curve.inc")" = 5
check "CR-only line ends: the same include as LF" cmp -s "$dir/cr/curve.inc" "$dir/lf/curve.inc"
check "CR LF line ends: the same include as LF" cmp -s "$dir/crlf/curve.inc" "$dir/lf/curve.inc"

echo
echo "input                                 input size        peak memory     time    include size"
printf '%s\n' "${figures[@]}"
echo
checks_end
