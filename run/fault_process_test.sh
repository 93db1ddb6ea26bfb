#!/usr/bin/env bash
# Faults on real files, with the program as a process. Each failed run must
# end with its message, exit status 1 and nothing lost: the input and an
# earlier include byte for byte as they were, and no temporary file (the
# writer's dot-file beside the output) left behind. Faults that need root (a
# run as another user, a mount) are skipped, saying so, when the test does
# not run as root or the system refuses them. Prints a table of what each
# fault produced.
#
# usage: fault_process_test.sh OSTRAFEL
set -u
source "$(dirname "$0")/../tools/lib.sh"
checks_quiet=true
source_program=$1
is_root=false
[ "$(id -u)" = 0 ] && is_root=true
# Runs a command as an unprivileged user (root only; some containers refuse).
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
can_switch=false
$is_root && as_nobody true 2>/dev/null && can_switch=true
scratch_dir
# Under a private $TMPDIR (a folder only root may enter) nobody could not
# reach the scratch folder: the runs as nobody get one in /tmp, which every
# user may enter.
if $can_switch && ! as_nobody test -x "$dir"; then
  rm -rf "$dir"
  TMPDIR=/tmp scratch_dir
  as_nobody test -x "$dir" || can_switch=false
fi
table=()
# skip_case WHY NAME REASON: a loud skip, and its row in the table.
skip_case() { skip "$1"; table+=("$(printf '%-34s | skipped: %s' "$2" "$3")"); }

# The program is copied where any user may run it, whatever the build
# folder's permissions.
mkdir -m 755 "$dir/bin"
cp "$source_program" "$dir/bin/ostrafel" && chmod 755 "$dir/bin/ostrafel"
ostrafel=$dir/bin/ostrafel

# An input with some point-data records, so that its include is not short.
x3d_curve "$dir/master.x3d" 20
printf 'earlier include\r\n' > "$dir/master.inc"

# Everything about a folder that a run could change: names, kinds, sizes,
# modes and the bytes of every file.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %s %m\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + 2>/dev/null | LC_ALL=C sort)
}

# fails NAME MESSAGE FOLDER COMMAND...: the command must fail with MESSAGE on
# standard error alone, exit status 1, and leave FOLDER exactly as it was.
fails() {
  local name=$1 message=$2 folder=$3; shift 3
  local before after code
  before=$(snapshot "$folder")
  "$@" > "$dir/out" 2> "$dir/err"; code=$?
  after=$(snapshot "$folder")
  check "$name: exit status 1 (got $code)" test "$code" = 1
  check "$name: the message «$message»" test "$(cat "$dir/err")" = "$message"
  check "$name: nothing on standard output" test ! -s "$dir/out"
  check "$name: the folder is as it was" test "$before" = "$after"
  local files="unchanged ($(find "$folder" -mindepth 1 | wc -l) entries)"
  [ "$before" = "$after" ] || files="CHANGED"
  table+=("$(printf '%-34s | %s | %s | %s' "$name" "$(tr '\n' ' ' < "$dir/err")" "$code" "$files")")
}

# A folder for one case, holding the input curve.x3d and an earlier
# curve.inc.
new_case() {  # new_case NAME -> folder path in $case
  case=$dir/$1
  mkdir -m 755 "$case"
  cp "$dir/master.x3d" "$case/curve.x3d"
  cp "$dir/master.inc" "$case/curve.inc"
  chmod 644 "$case/curve.x3d" "$case/curve.inc"
}

# -- The input missing.
new_case missing
rm "$case/curve.x3d"
fails "input missing" "ostrafel: cannot open $case/curve.x3d: No such file or directory" "$case" "$ostrafel" "$case/curve.x3d"

# -- The input unreadable: mode 000 stops only users other than root.
new_case unreadable
chmod 000 "$case/curve.x3d"
if $can_switch; then
  fails "input unreadable (mode 000, as nobody)" "ostrafel: cannot open $case/curve.x3d: Permission denied" "$case" \
    as_nobody "$ostrafel" "$case/curve.x3d"
elif ! $is_root; then
  fails "input unreadable (mode 000)" "ostrafel: cannot open $case/curve.x3d: Permission denied" "$case" \
    "$ostrafel" "$case/curve.x3d"
else
  skip_case "unreadable input: root cannot run as nobody here" "input unreadable" "cannot run as nobody"
fi

# -- A folder as input.
new_case folder-input
mkdir "$case/scene.x3d"
cp "$dir/master.inc" "$case/scene.inc"
fails "input is a folder" "ostrafel: cannot open $case/scene.x3d: Is a directory" "$case" "$ostrafel" "$case/scene.x3d"

# -- A FIFO or a device as input: refused at once, neither waiting for a
# writer nor reading without end (the timeout only guards the test).
new_case fifo-input
mkfifo "$case/pipe.x3d"
fails "input is a FIFO" "ostrafel: cannot open $case/pipe.x3d: not a regular file" "$case" \
  timeout 20 "$ostrafel" "$case/pipe.x3d"
mkdir -m 755 "$dir/nothing"
fails "input is a device (/dev/zero)" "ostrafel: cannot open /dev/zero: not a regular file" "$dir/nothing" \
  timeout 20 "$ostrafel" /dev/zero
check "no include for /dev/zero" test ! -e /dev/.inc

# -- The input removed between the dialog and the read: the terminal run
# shows its chooser, the file goes, then the path is answered. The dialog
# run always exits 0 and shows its message on standard output.
new_case removed
mkfifo "$dir/answer"
env -u DISPLAY -u WAYLAND_DISPLAY "$ostrafel" < "$dir/answer" > "$dir/out" 2> "$dir/err" &
pid=$!
exec 3> "$dir/answer"
for _ in $(seq 400); do grep -qx 'open x3d file' "$dir/out" && break; sleep 0.05; done
check "removed: the chooser was shown before the file went" grep -qx 'open x3d file' "$dir/out"
rm "$case/curve.x3d"
before=$(snapshot "$case")
echo "$case/curve.x3d" >&3
exec 3>&-
wait "$pid"; code=$?
check "removed: the dialog run exits 0 (got $code)" test "$code" = 0
check "removed: Info: cannot open" test "$(tail -n 3 "$dir/out" | tr '\n' '|')" = "Info:|cannot open $case/curve.x3d|No such file or directory|"
check "removed: the folder is as it was" test "$before" = "$(snapshot "$case")"
table+=("$(printf '%-34s | %s | %s | %s' "input removed after the chooser" \
  "$(tail -n 3 "$dir/out" | tr '\n' ' ')" "$code (dialog run)" "unchanged")")

# -- The folder read-only, for a user who may not write in it (the include
# itself would let anyone write it).
new_case read-only
chmod 666 "$case/curve.inc"
if $can_switch; then
  chmod 755 "$case"  # root's folder: nobody may read, not write
  fails "folder read-only (as nobody)" "ostrafel: cannot write $case/curve.inc: Permission denied" "$case" \
    as_nobody "$ostrafel" "$case/curve.x3d"
elif ! $is_root; then
  chmod 555 "$case"
  fails "folder read-only (mode 555)" "ostrafel: cannot write $case/curve.inc: Permission denied" "$case" \
    "$ostrafel" "$case/curve.x3d"
  chmod 755 "$case"
else
  skip_case "read-only folder: root cannot run as nobody here" "folder read-only" "cannot run as nobody"
fi

# -- The folder on a file system mounted read-only: refuses root too.
mkdir -m 755 "$dir/ro-mount"
if $is_root && mount -t tmpfs -o size=1m,mode=755 tmpfs "$dir/ro-mount" 2>/dev/null; then
  mounts+=("$dir/ro-mount")
  cp "$dir/master.x3d" "$dir/ro-mount/curve.x3d"
  cp "$dir/master.inc" "$dir/ro-mount/curve.inc"
  if mount -o remount,ro "$dir/ro-mount" 2>/dev/null; then
    fails "folder on a read-only mount (root)" "ostrafel: cannot write $dir/ro-mount/curve.inc: Read-only file system" \
      "$dir/ro-mount" "$ostrafel" "$dir/ro-mount/curve.x3d"
  else
    skip_case "read-only mount: remount refused" "folder on a read-only mount" "remount refused"
  fi
else
  skip_case "read-only mount: needs root and tmpfs" "folder on a read-only mount" "needs root and a tmpfs mount"
fi

# -- The disk full: a small tmpfs filled to the last byte, and one with room
# for the input but not for its include.
mkdir -m 755 "$dir/full" "$dir/almost-full"
if $is_root && mount -t tmpfs -o size=256k,mode=755 tmpfs "$dir/full" 2>/dev/null; then
  mounts+=("$dir/full")
  cp "$dir/master.x3d" "$dir/full/curve.x3d"
  cp "$dir/master.inc" "$dir/full/curve.inc"
  dd if=/dev/zero of="$dir/full/filler" bs=4k 2>/dev/null
  fails "disk full (tmpfs filled)" "ostrafel: cannot write $dir/full/curve.inc: No space left on device" "$dir/full" \
    "$ostrafel" "$dir/full/curve.x3d"

  mount -t tmpfs -o size=256k,mode=755 tmpfs "$dir/almost-full" && mounts+=("$dir/almost-full")
  x3d_curve "$dir/almost-full/curve.x3d" 600  # about 100 KB; its include about 250 KB
  check "disk full while writing: the input itself fits" \
    test "$(tail -n 1 "$dir/almost-full/curve.x3d")" = '</Scene></X3D>'
  cp "$dir/master.inc" "$dir/almost-full/curve.inc"
  fails "disk full while writing (tmpfs)" "ostrafel: cannot write $dir/almost-full/curve.inc: No space left on device" \
    "$dir/almost-full" "$ostrafel" "$dir/almost-full/curve.x3d"
else
  skip_case "disk full: needs root and a tmpfs mount" "disk full" "needs root and a tmpfs mount"
fi

# -- A rename refused after the whole new file was written: in a sticky
# folder a user may not replace another user's include. The new file must
# go again.
if $can_switch; then
  new_case sticky
  chmod 1777 "$case"
  chmod 666 "$case/curve.inc"  # anyone may write it, but not replace it
  fails "rename refused (sticky folder, as nobody)" "ostrafel: cannot write $case/curve.inc: Operation not permitted" "$case" \
    as_nobody "$ostrafel" "$case/curve.x3d"
else
  skip_case "sticky folder: needs root running as nobody" "rename refused (sticky folder)" "needs root running as nobody"
fi

# -- The output's name taken by a folder (with a file in it).
new_case output-folder
rm "$case/curve.inc"
mkdir "$case/curve.inc"
cp "$dir/master.inc" "$case/curve.inc/kept.inc"
fails "output name taken by a folder" "ostrafel: cannot write $case/curve.inc: Is a directory" "$case" \
  "$ostrafel" "$case/curve.x3d"

# -- The chosen file itself named .inc, and other spellings of the chosen
# file as the output: a hard link and a symbolic link named like the include.
new_case chosen-include
fails "the chosen file is named .inc" "ostrafel: cannot write $case/curve.inc over the chosen file" \
  "$case" "$ostrafel" "$case/curve.inc"
new_case hard-link
rm "$case/curve.inc" && ln "$case/curve.x3d" "$case/curve.inc"
fails "the include is a hard link to it" "ostrafel: cannot write $case/curve.inc over the chosen file" \
  "$case" "$ostrafel" "$case/curve.x3d"
new_case symbolic-link
rm "$case/curve.inc" && ln -s curve.x3d "$case/curve.inc"
fails "the include is a symbolic link to it" \
  "ostrafel: cannot write $case/curve.inc over the chosen file" "$case" "$ostrafel" "$case/curve.x3d"

# -- And after all of it a run that may write replaces the earlier include.
new_case works
"$ostrafel" "$case/curve.x3d" > "$dir/out" 2> "$dir/err"; code=$?
check "a writable folder converts (exit $code)" test "$code" = 0
check "the earlier include is replaced" test "$(head -c 20 "$case/curve.inc")" = "//   pointData from "
check "the input is unchanged" cmp -s "$case/curve.x3d" "$dir/master.x3d"
check "no temporary file is left" test "$(ls -A "$case" | tr '\n' ' ')" = "curve.inc curve.x3d "

# -- An include name that is a symbolic link to a file elsewhere: the link
# is replaced, the file it pointed to is not written.
new_case link-elsewhere
rm "$case/curve.inc"
cp "$dir/master.inc" "$dir/elsewhere.txt"
ln -s ../elsewhere.txt "$case/curve.inc"
"$ostrafel" "$case/curve.x3d" > "$dir/out" 2> "$dir/err"; code=$?
check "a link to elsewhere: converts (exit $code)" test "$code" = 0
check "a link to elsewhere: the file it named is unchanged" cmp -s "$dir/elsewhere.txt" "$dir/master.inc"
check "a link to elsewhere: the include is a file of its own" test -f "$case/curve.inc" -a ! -L "$case/curve.inc"

echo
echo "fault                              | message | exit | files afterwards"
printf '%s\n' "${table[@]}"
echo
checks_end
