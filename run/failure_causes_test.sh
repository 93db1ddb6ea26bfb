#!/usr/bin/env bash
# Failures as a user meets them, with the program as a process on real
# files and real system calls: faults injected by an LD_PRELOAD shim (EIO in
# the middle of a read, an input cut or written while it is read, a size
# reported smaller than the file, fsync refused, no unnamed files), real
# signals, small tmpfs mounts, an address-space limit.
# Each case must end with its message, its exit status, the earlier include
# as it should be and no file left over. Cases that need root or a tool that
# is missing are skipped, saying so. Prints a table of what each case gave.
#
# usage: failure_causes_test.sh OSTRAFEL FAILURE_SHIM
set -u
source "$(dirname "$0")/../tools/lib.sh"
checks_quiet=true
ostrafel=$(realpath "$1")
shim=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
unset DISPLAY WAYLAND_DISPLAY
scratch_dir
table=()
skip_case() {  # skip_case CASE REASON: a loud skip, and its row in the table
  skip "$1: $2"
  table+=("$(printf '%-40s | skipped: %s' "$1" "$2")")
}
row() {  # row CASE MESSAGE EXIT FILES
  table+=("$(printf '%-40s | %s | %s | %s' "$1" "$2" "$3" "$4")")
}

is_root=false
[ "$(id -u)" = 0 ] && is_root=true

# A program built with AddressSanitizer wants its runtime first of all.
preload=$shim
asan=$(ldd "$ostrafel" 2>/dev/null | awk '/libasan/ { print $3 }')
[ -n "$asan" ] && preload=$asan:$shim
with_shim() { env LD_PRELOAD="$preload" "$@"; }

make_curve() {  # make_curve FILE RECORDS
  local i
  {
    echo '<X3D><Scene>'
    for ((i = 1; i <= $2; i++)); do
      printf '<Transform DEF="pointData_%05d_TRANSFORM"\n' "$i"
      # x negative (positive after the sign change, as the lathe wants), y
      # and z off a line, each Transform closed: an include without warnings.
      printf '  translation="-%d.250000 -%d.%d00000 %d.125000"\n' "$i" "$i" $((i % 3)) $((i * i % 7))
      printf '  scale="0.100000 0.100000 0.100000"\n'
      printf '  rotation="0.000000 0.000000 1.000000 0.000000"\n'
      printf '  >\n</Transform>\n'
    done
    echo '</Scene></X3D>'
  } > "$1"
}
make_curve "$dir/master.x3d" 1000  # about 150 KB
printf 'earlier include\r\n' > "$dir/master.inc"

# Names, kinds, sizes, modes, owners and bytes of everything in a folder.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %s %m %u:%g\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + 2>/dev/null | LC_ALL=C sort)
}
entries() { find "$1" -mindepth 1 -printf '%f ' | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' '; }

new_case() {  # new_case NAME: $case holds curve.x3d and an earlier curve.inc
  case=$dir/$1
  mkdir -m 755 "$case"
  cp "$dir/master.x3d" "$case/curve.x3d"
  cp "$dir/master.inc" "$case/curve.inc"
  chmod 644 "$case/curve.x3d" "$case/curve.inc"
}

# fails NAME MESSAGE FOLDER COMMAND...: the command fails with MESSAGE on
# standard error, exit status 1, and leaves FOLDER exactly as it was.
fails() {
  local name=$1 message=$2 folder=$3; shift 3
  local before after code files
  before=$(snapshot "$folder")
  "$@" > "$dir/out" 2> "$dir/err"; code=$?
  after=$(snapshot "$folder")
  check "$name: exit status 1 (got $code)" test "$code" = 1
  check "$name: the message «$message» (got «$(cat "$dir/err")»)" \
    test "$(cat "$dir/err")" = "$message"
  check "$name: nothing on standard output" test ! -s "$dir/out"
  check "$name: the folder is as it was" test "$before" = "$after"
  files="unchanged: $(entries "$folder")"
  [ "$before" = "$after" ] || files="CHANGED: $(entries "$folder")"
  row "$name" "$(tr '\n' ' ' < "$dir/err")" "$code" "$files"
}

# -- A read error in the middle of the input: EIO from byte 65,536 on.
new_case read-error
fails "EIO at byte 65536 of the input" \
  "ostrafel: cannot read $case/curve.x3d: Input/output error" "$case" \
  with_shim OSTRAFEL_SHIM_INPUT="$case/curve.x3d" OSTRAFEL_SHIM_EIO_AT=65536 \
  "$ostrafel" "$case/curve.x3d"
new_case vase
cp "$repo/examples/vase.x3d" "$case/vase.x3d"
cp "$dir/master.inc" "$case/vase.inc"
fails "EIO at byte 10949 of examples/vase.x3d" \
  "ostrafel: cannot read $case/vase.x3d: Input/output error" "$case" \
  with_shim OSTRAFEL_SHIM_INPUT="$case/vase.x3d" OSTRAFEL_SHIM_EIO_AT=10949 \
  "$ostrafel" "$case/vase.x3d"

# -- The input cut by another program while it is read. The input is then
# shorter, as that program left it; the include stays.
new_case cut
cp "$case/curve.inc" "$dir/cut.inc"
before=$(sha256sum < "$case/curve.inc")
with_shim OSTRAFEL_SHIM_INPUT="$case/curve.x3d" OSTRAFEL_SHIM_CUT_AT=40000 \
  "$ostrafel" "$case/curve.x3d" > "$dir/out" 2> "$dir/err"; code=$?
message="ostrafel: cannot read $case/curve.x3d: it became shorter while it was read"
check "cut: exit 1 (got $code)" test "$code" = 1
check "cut: the message (got «$(cat "$dir/err")»)" test "$(cat "$dir/err")" = "$message"
check "cut: the input was really cut" test "$(stat -c %s "$case/curve.x3d")" = 40000
check "cut: the earlier include is kept" test "$(sha256sum < "$case/curve.inc")" = "$before"
check "cut: no other file" test "$(entries "$case")" = "curve.inc curve.x3d "
row "input cut to 40000 bytes while read" "$(cat "$dir/err")" "$code" "include unchanged: $(entries "$case")"

# -- The input written by another program while it is read, in place or
# at its end: what was read may mix old and new bytes. A failure; the
# include stays.
for change in rewrite grow; do
  new_case "$change"
  what="rewritten in place"
  [ "$change" = grow ] && what="grown"
  before=$(sha256sum < "$case/curve.inc")
  size=$(stat -c %s "$case/curve.x3d")
  with_shim OSTRAFEL_SHIM_INPUT="$case/curve.x3d" "OSTRAFEL_SHIM_${change^^}_AT=40000" \
    "$ostrafel" "$case/curve.x3d" > "$dir/out" 2> "$dir/err"; code=$?
  message="ostrafel: cannot read $case/curve.x3d: it changed while it was read"
  check "$change: exit 1 (got $code)" test "$code" = 1
  check "$change: the message (got «$(cat "$dir/err")»)" test "$(cat "$dir/err")" = "$message"
  check "$change: the input was really written" \
    test "$(cmp "$case/curve.x3d" "$dir/master.x3d" 2>&1 | head -c 60 | wc -c)" != 0
  check "$change: the earlier include is kept" test "$(sha256sum < "$case/curve.inc")" = "$before"
  check "$change: no other file" test "$(entries "$case")" = "curve.inc curve.x3d "
  row "input $what while read" "$(cat "$dir/err")" "$code" \
    "include unchanged: $(entries "$case")"
done

# -- The input written in place while it is read, its modification time
# then put back with touch -r: its size and modification time are as at
# opening, and only its status-change time tells. The read is held at byte
# 40,000 while this test writes; the 20 ms wait lets the clock behind the
# status-change time (which moves on at each tick) pass the opening.
new_case restored-time
before=$(sha256sum < "$case/curve.inc")
touch -r "$case/curve.x3d" "$dir/times"
rm -f "$dir/held"
with_shim OSTRAFEL_SHIM_INPUT="$case/curve.x3d" OSTRAFEL_SHIM_HOLD_AT=40000 \
  OSTRAFEL_SHIM_MARK="$dir/held" "$ostrafel" "$case/curve.x3d" > "$dir/out" 2> "$dir/err" &
pid=$!
for _ in $(seq 400); do [ -e "$dir/held" ] && break; sleep 0.05; done
check "restored time: the read was held" test -e "$dir/held"
sleep 0.02
stamp() { stat -c '%s %.9Y %.9Z' "$case/curve.x3d"; }
opened=$(stamp)
# A digit of a translation past the held read: the file keeps its layout,
# and a reading that went on would mix old and new points.
at=$(grep -bo 'translation="-' "$case/curve.x3d" | awk -F: '$1 > 100000 { print $1 + 14; exit }')
printf 9 | dd of="$case/curve.x3d" bs=1 seek="$at" conv=notrunc status=none
touch -r "$dir/times" "$case/curve.x3d"
written=$(stamp)
rm -f "$dir/held"
wait "$pid"; code=$?
message="ostrafel: cannot read $case/curve.x3d: it changed while it was read"
check "restored time: size and modification time as at opening, a later status change" \
  test "${written% *}" = "${opened% *}" -a "${written##* }" != "${opened##* }"
check "restored time: exit 1 (got $code)" test "$code" = 1
check "restored time: the message (got «$(cat "$dir/err")»)" test "$(cat "$dir/err")" = "$message"
check "restored time: the earlier include is kept" test "$(sha256sum < "$case/curve.inc")" = "$before"
check "restored time: no other file" test "$(entries "$case")" = "curve.inc curve.x3d "
kept=unchanged
[ "$(sha256sum < "$case/curve.inc")" = "$before" ] || kept=CHANGED
row "input rewritten while read, touch -r" "$(cat "$dir/err")" "$code" \
  "include $kept: $(entries "$case")"

# -- A file system that reports a smaller size than the file holds: the
# reads end at that size, and the bytes past it tell that what was read is
# not the file, where half the points would otherwise make the include.
new_case short-size
fails "size reported as 75000 of $(stat -c %s "$case/curve.x3d") bytes" \
  "ostrafel: cannot read $case/curve.x3d: it changed while it was read" "$case" \
  with_shim OSTRAFEL_SHIM_INPUT="$case/curve.x3d" OSTRAFEL_SHIM_SIZE=75000 \
  "$ostrafel" "$case/curve.x3d"

# -- A write error that only fsync reports, and an fsync that the file
# system does not support (EINVAL): the first fails, the second is no
# failure.
new_case fsync-eio
fails "fsync of the include fails with EIO" "ostrafel: cannot write $case/curve.inc: Input/output error" \
  "$case" with_shim OSTRAFEL_SHIM_FSYNC=5 "$ostrafel" "$case/curve.x3d"
new_case fsync-einval
with_shim OSTRAFEL_SHIM_FSYNC=22 OSTRAFEL_SHIM_LOG="$dir/calls" "$ostrafel" "$case/curve.x3d" \
  > "$dir/out" 2> "$dir/err"; code=$?
check "fsync EINVAL: converts (exit $code)" test "$code" = 0 -a ! -s "$dir/err"
check "fsync EINVAL: the include is written" test "$(head -c 20 "$case/curve.inc")" = "//   pointData from "
check "fsync EINVAL: no other file" test "$(entries "$case")" = "curve.inc curve.x3d "
row "fsync unsupported (EINVAL)" "$(head -n 1 "$dir/out")" "$code" "include replaced: $(entries "$case")"

# -- The folder is synced after the rename, so that the new name survives a
# power cut; with unnamed files and with named ones.
for named in 0 1; do
  new_case "folder-sync-$named"
  rm -f "$dir/calls"
  extra=()
  [ $named = 1 ] && extra=(OSTRAFEL_SHIM_NO_TMPFILE=1)
  with_shim OSTRAFEL_SHIM_LOG="$dir/calls" "${extra[@]}" \
    "$ostrafel" "$case/curve.x3d" > /dev/null 2>&1; code=$?
  calls=$(tr '\n' ' ' < "$dir/calls")
  check "folder sync ($named): converts (exit $code)" test "$code" = 0
  check "folder sync ($named): file, rename, then folder (got $calls)" \
    test "$(grep -v linkat "$dir/calls" | tr '\n' ' ')" = "fsync file renameat fsync folder "
  check "folder sync ($named): no other file" test "$(entries "$case")" = "curve.inc curve.x3d "
  row "folder synced after rename ($([ $named = 1 ] && echo named || echo unnamed) file)" \
    "calls: $calls" "$code" "include replaced: $(entries "$case")"
done

# -- Signals while the include is written or synced: nothing is left, the
# earlier include stays, and the exit status is the signal's.
for signal in INT TERM HUP; do
  for call in write fsync; do
    for named in 0 1; do
      kind=$([ $named = 1 ] && echo named || echo unnamed)
      new_case "signal-$signal-$call-$named"
      before=$(snapshot "$case")
      rm -f "$dir/mark"
      extra=()
      [ $named = 1 ] && extra=(OSTRAFEL_SHIM_NO_TMPFILE=1)
      # A script's background job ignores SIGINT unless told otherwise.
      env --default-signal=INT,TERM,HUP LD_PRELOAD="$preload" OSTRAFEL_SHIM_PAUSE=$call \
        OSTRAFEL_SHIM_MARK="$dir/mark" "${extra[@]}" \
        "$ostrafel" "$case/curve.x3d" > "$dir/out" 2> "$dir/err" &
      pid=$!
      for _ in $(seq 200); do [ -e "$dir/mark" ] && break; sleep 0.05; done
      reached=$([ -e "$dir/mark" ] && echo yes || echo no)
      [ $named = 1 ] && hidden=$(find "$case" -name '.curve.inc.*' | wc -l) || hidden=0
      kill -s "$signal" "$pid"
      { wait "$pid"; } 2>/dev/null; code=$?
      expected=$((128 + $(kill -l "$signal")))
      what="SIG$signal during $call ($kind new file)"
      check "$what: the pause was reached" test "$reached" = yes
      [ $named = 1 ] && check "$what: the named file existed" test "$hidden" = 1
      check "$what: exit $expected (got $code)" test "$code" = "$expected"
      check "$what: the folder is as it was" test "$before" = "$(snapshot "$case")"
      files="unchanged: $(entries "$case")"
      [ "$before" = "$(snapshot "$case")" ] || files="CHANGED: $(entries "$case")"
      row "$what" "(none: killed)" "$code" "$files"
    done
  done
done

# -- The replaced include keeps what the user set: mode bits under a strict
# umask, owner and group, the POSIX ACL; a write-protected one is refused.
for mode in 640 664 755 600; do
  new_case "mode-$mode"
  chmod "$mode" "$case/curve.inc"
  (umask 077 && "$ostrafel" "$case/curve.x3d" > /dev/null 2>&1); code=$?
  got=$(stat -c %a "$case/curve.inc")
  check "mode $mode: converts (exit $code)" test "$code" = 0
  check "mode $mode kept under umask 077 (got $got)" test "$got" = "$mode"
  check "mode $mode: the include is new" test "$(head -c 20 "$case/curve.inc")" = "//   pointData from "
  row "earlier include mode $mode, umask 077" "(summary)" "$code" "replaced, mode $got: $(entries "$case")"
done
if $is_root; then
  new_case owner
  chown nobody:nogroup "$case/curve.inc"
  "$ostrafel" "$case/curve.x3d" > /dev/null 2>&1; code=$?
  got=$(stat -c %U:%G "$case/curve.inc")
  check "owner: converts (exit $code)" test "$code" = 0
  check "owner and group kept (got $got)" test "$got" = nobody:nogroup
  row "earlier include nobody:nogroup (root runs)" "(summary)" "$code" "replaced, owner $got"
else
  skip_case "owner and group kept" "needs root to give a file away"
fi
if command -v setfacl > /dev/null && command -v getfacl > /dev/null; then
  new_case acl
  if setfacl -m u:nobody:rw,g:nogroup:r "$case/curve.inc" 2>/dev/null; then
    acl_before=$(getfacl -cp "$case/curve.inc" 2>/dev/null)
    "$ostrafel" "$case/curve.x3d" > /dev/null 2>&1; code=$?
    acl_after=$(getfacl -cp "$case/curve.inc" 2>/dev/null)
    check "ACL: converts (exit $code)" test "$code" = 0
    check "ACL kept (got $(echo $acl_after))" test "$acl_after" = "$acl_before"
    row "earlier include with a POSIX ACL" "(summary)" "$code" "replaced, ACL: $(echo $acl_after)"
  else
    skip_case "POSIX ACL kept" "this file system takes no ACL"
  fi
  # A new include in a folder with a default ACL gets it, as any new file
  # there would.
  for named in 0 1; do
    new_case "default-acl-$named"
    rm "$case/curve.inc"
    extra=()
    [ $named = 1 ] && extra=(OSTRAFEL_SHIM_NO_TMPFILE=1)
    if setfacl -d -m u:nobody:rw "$case" 2>/dev/null; then
      : > "$case/touched"
      expected=$(getfacl -cp "$case/touched" 2>/dev/null)
      rm "$case/touched"
      with_shim "${extra[@]}" "$ostrafel" "$case/curve.x3d" > /dev/null 2>&1; code=$?
      got=$(getfacl -cp "$case/curve.inc" 2>/dev/null)
      check "default ACL ($named): converts (exit $code)" test "$code" = 0
      check "default ACL ($named): the new include has the folder's (got $(echo $got))" \
        test "$got" = "$expected"
      row "new include, folder with a default ACL ($([ $named = 1 ] && echo named || echo unnamed))" \
        "(summary)" "$code" "new, ACL: $(echo $got)"
    else
      skip "default ACL inherited" "this file system takes no default ACL"
    fi
  done
else
  skip_case "POSIX ACL kept" "setfacl/getfacl missing (Debian package acl)"
fi
new_case write-protected
chmod 444 "$case/curve.inc"
fails "write-protected (0444) earlier include" "ostrafel: cannot write $case/curve.inc: it is read-only" \
  "$case" "$ostrafel" "$case/curve.x3d"

# -- A symbolic link as the include is replaced by the new file, as sed -i
# does; the file it led to is left alone.
new_case symlink
cp "$dir/master.inc" "$dir/linked.inc"
rm "$case/curve.inc" && ln -s ../linked.inc "$case/curve.inc"
"$ostrafel" "$case/curve.x3d" > /dev/null 2>&1; code=$?
check "symlink: converts (exit $code)" test "$code" = 0
check "symlink: the link is now a file" test -f "$case/curve.inc" -a ! -L "$case/curve.inc"
check "symlink: the file it led to is unchanged" cmp -s "$dir/linked.inc" "$dir/master.inc"
row "include is a symbolic link" "(summary)" "$code" "link replaced by a file; its target unchanged"

# -- A small ext4 file system: unnamed new files there too; full while the
# include is written, nothing is left and the earlier include stays; the
# ACL is kept on ext4's own ACLs.
ext4=$dir/ext4
mkdir -m 755 "$ext4"
if $is_root && command -v mkfs.ext4 > /dev/null &&
    truncate -s 8M "$dir/ext4.img" && mkfs.ext4 -q -F "$dir/ext4.img" 2>/dev/null &&
    mount -o loop "$dir/ext4.img" "$ext4" 2>/dev/null; then
  mounts+=("$ext4")
  rm -rf "$ext4/lost+found"
  make_curve "$ext4/curve.x3d" 6000   # about 900 KB; its include about 2.3 MB
  cp "$dir/master.inc" "$ext4/curve.inc"
  # Leave room for the input but not for its include.
  dd if=/dev/zero of="$ext4/filler" bs=64k count=$(( ($(df -k --output=avail "$ext4" | tail -n 1) - 1200) / 64 )) 2>/dev/null
  fails "ext4 full while the include is written" \
    "ostrafel: cannot write $ext4/curve.inc: No space left on device" "$ext4" "$ostrafel" "$ext4/curve.x3d"
  rm -f "$ext4/filler"
  if command -v setfacl > /dev/null && setfacl -m u:nobody:rw "$ext4/curve.inc" 2>/dev/null; then
    acl_before=$(getfacl -cp "$ext4/curve.inc" 2>/dev/null)
    "$ostrafel" "$ext4/curve.x3d" > /dev/null 2> "$dir/err"; code=$?
    acl_after=$(getfacl -cp "$ext4/curve.inc" 2>/dev/null)
    check "ext4 ACL: converts (exit $code: $(cat "$dir/err"))" test "$code" = 0
    check "ext4 ACL kept (got $(echo $acl_after))" test "$acl_after" = "$acl_before"
    check "ext4: no other file" test "$(entries "$ext4")" = "curve.inc curve.x3d "
    row "ext4: earlier include with an ACL" "(summary)" "$code" "replaced, ACL: $(echo $acl_after)"
  else
    skip_case "ext4 ACL kept" "setfacl missing or refused"
  fi
else
  skip_case "ext4 cases" "needs root, mkfs.ext4 and a loop mount"
fi

# -- Standard output that cannot be written.
if [ -w /dev/full ]; then
  new_case stdout-full
  "$ostrafel" "$case/curve.x3d" > /dev/full 2> "$dir/err"; code=$?
  check "stdout /dev/full: exit 1 (got $code)" test "$code" = 1
  check "stdout /dev/full: the message (got «$(cat "$dir/err")»)" \
    test "$(cat "$dir/err")" = "ostrafel: write error: No space left on device"
  check "stdout /dev/full: the include itself is written" \
    test "$(head -c 20 "$case/curve.inc")" = "//   pointData from "
  row "standard output is /dev/full" "$(cat "$dir/err")" "$code" "include written: $(entries "$case")"
else
  skip_case "standard output is /dev/full" "no /dev/full"
fi
# A reader that goes away is no failure worth a word: the pipe closes, the
# program ends by SIGPIPE or, with it ignored, quietly.
new_case stdout-closed
(trap '' PIPE; exec "$ostrafel" "$case/curve.x3d") 2> "$dir/err" | true
check "stdout closed, SIGPIPE ignored: no write error message ($(cat "$dir/err"))" test ! -s "$dir/err"

# -- Memory that runs out on a line far longer than the memory allowed.
new_case out-of-memory
{ printf '<Transform DEF="'; head -c 120000000 /dev/zero | tr '\0' a; printf '"\n'; } > "$case/curve.x3d"
if [ -n "$asan" ]; then
  # AddressSanitizer reserves far more address space than any limit would
  # leave: its own allocation limit instead, failing as the system would.
  oom_run() {
    local code
    ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=50 "$ostrafel" "$1" 2> "$dir/raw"
    code=$?
    grep -v '^==[0-9]*==WARNING: AddressSanitizer failed to allocate' "$dir/raw" >&2
    return $code
  }
  fails "a 120 MB line, allocations up to 50 MB" "ostrafel: cannot read $case/curve.x3d: out of memory" \
    "$case" oom_run "$case/curve.x3d"
elif (ulimit -v 100000 && "$ostrafel" --help > /dev/null 2>&1); then
  # The record holds the DEF name once, so 100 MB cannot take it.
  fails "a 120 MB line under a 100 MB address space" "ostrafel: cannot read $case/curve.x3d: out of memory" \
    "$case" bash -c 'ulimit -v 100000 && exec "$0" "$1"' "$ostrafel" "$case/curve.x3d"
else
  skip_case "out of memory" "the program does not start under a 100 MB address space"
fi
rm -f "$case/curve.x3d"

# -- An input path of 4,095 bytes: the new file's name is relative to its
# folder, so no path longer than the include's own is needed.
deep=$dir/deep
mkdir "$deep"
while [ $(( ${#deep} + 251 + 2 )) -lt 4086 ]; do deep=$deep/$(printf 'd%.0s' $(seq 250)); done
mkdir -p "$deep"
name=$(printf 'n%.0s' $(seq $((4095 - ${#deep} - 1 - 4))))
long=$deep/$name.x3d
cp "$dir/master.x3d" "$long"
cp "$dir/master.inc" "$deep/$name.inc"
for named in 0 1; do
  extra=()
  [ $named = 1 ] && extra=(OSTRAFEL_SHIM_NO_TMPFILE=1)
  with_shim "${extra[@]}" "$ostrafel" "$long" > /dev/null 2> "$dir/err"; code=$?
  check "path of ${#long} bytes ($named): converts (exit $code, $(cat "$dir/err"))" test "$code" = 0
  check "path of ${#long} bytes ($named): the include is new" \
    test "$(head -c 20 "$deep/$name.inc")" = "//   pointData from "
  check "path of ${#long} bytes ($named): no other file" test "$(ls -A "$deep" | wc -l)" = 2
  cp "$dir/master.inc" "$deep/$name.inc"
done
row "input path of ${#long} bytes" "(summary)" "$code" "include replaced; no other file"

# -- On POSIX a backslash is part of a name: every name follows the file
# really written.
new_case backslash
mv "$case/curve.x3d" "$case/a\\b.x3d"
rm "$case/curve.inc"
(cd "$case" && "$ostrafel" 'a\b.x3d' > "$dir/out" 2> "$dir/err"); code=$?
check "backslash: converts (exit $code)" test "$code" = 0
check "backslash: writes a\\b.inc" test -f "$case/a\\b.inc"
check "backslash: the summary names a\\b.inc" test "$(head -n 1 "$dir/out")" = 'a\b.inc created '
check "backslash: the header names a\\b.x3d" test "$(head -n 1 "$case/a\\b.inc")" = $'//   pointData from a\\b.x3d\r'
check "backslash: the shapes are a_b_…" grep -q '^#declare a_b_prism_z =' "$case/a\\b.inc"
row 'a\b.x3d on Linux' "$(head -n 1 "$dir/out")" "$code" "$(entries "$case")"

# -- A name that would drive the terminal is printed escaped; the include
# and its header keep it as it is.
new_case control-name
evil=$'\e]0;owned\a'
mv "$case/curve.x3d" "$case/$evil.x3d"
rm "$case/curve.inc"
"$ostrafel" "$case/$evil.x3d" "$case/$evil-missing.x3d" > "$dir/out" 2> "$dir/err"; code=$?
check "control name: exit 1 for the missing one (got $code)" test "$code" = 1
check "control name: no ESC or BEL printed" test -z "$(cat "$dir/out" "$dir/err" | tr -cd '\033\007')"
check "control name: the summary shows \\033 and \\007" \
  test "$(head -n 1 "$dir/out")" = '\033]0;owned\007.inc created '
check "control name: the failure shows them too" test "$(cat "$dir/err")" = \
  "ostrafel: cannot open $case/\\033]0;owned\\007-missing.x3d: No such file or directory"
check "control name: the include has the real name" test -f "$case/$evil.inc"
row "file name holding ESC ] 0 ; … BEL" "$(head -n 1 "$dir/out")" "$code" "include under the real name"

# -- One include per call: scene.x3d and scene.X3D.
new_case twice
mv "$case/curve.x3d" "$case/scene.x3d"
cp "$case/scene.x3d" "$case/scene.X3D"
rm "$case/curve.inc"
printf '<X3D/>\n' > "$case/scene.X3D"
(cd "$case" && "$ostrafel" scene.x3d scene.X3D > "$dir/out" 2> "$dir/err"); code=$?
check "twice: exit 1 (got $code)" test "$code" = 1
check "twice: the message (got «$(cat "$dir/err")»)" \
  test "$(cat "$dir/err")" = "ostrafel: scene.X3D: scene.inc was already written from scene.x3d"
check "twice: scene.inc is the first one's" grep -q '^#declare pointDataCount = 1000 ;' "$case/scene.inc"
row "ostrafel scene.x3d scene.X3D" "$(cat "$dir/err")" "$code" "scene.inc from scene.x3d: $(entries "$case")"

echo
echo "case                                     | message | exit | files afterwards"
printf '%s\n' "${table[@]}"
echo
echo "$checks_passed passed, $checks_failed failed, $checks_skipped skipped"
[ "$checks_failed" = 0 ] || exit 1
# A case left out is said loudly: CTest shows the test as skipped.
[ "$checks_skipped" = 0 ] || exit 77
