#!/usr/bin/env bash
# The GTK dialogs are a module that only the dialog run loads: a run with
# named files maps no GTK library, the dialog run loads the module (and GTK
# with it), and without the module, or with one that cannot be loaded, the
# dialog run asks on the terminal. Needs no display: the loader's own record
# of the files it maps (LD_DEBUG=files) tells what each run loaded.
#
# usage: gtk_module_test.sh OSTRAFEL MODULE
set -u
source "$(dirname "$0")/../tools/lib.sh"
ostrafel=$1
module=$2
example=$(cd "$(dirname "$0")/.." && pwd)/examples/curve.x3d
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# maps LOG PATTERN: the loader mapped a file whose name matches PATTERN.
maps() { grep -E "file=[^ ]*$2[^ ]*  *\[0\];  generating link map" "$1" >/dev/null; }

cp "$example" "$dir/curve.x3d"
LD_DEBUG=files "$ostrafel" "$dir/curve.x3d" >"$dir/out" 2>"$dir/named.log"
check "a named-file run converts" test -s "$dir/curve.inc"
check "the loader's record names the C library (the probe works)" maps "$dir/named.log" 'libc\.so'
check "a named-file run maps no libgtk" eval '! maps "$dir/named.log" libgtk'
check "a named-file run maps no libglib" eval '! maps "$dir/named.log" libglib'
check "a named-file run does not load the module" eval '! maps "$dir/named.log" libostrafel_gtk'

# The dialog run without a display: the module and GTK are loaded, GTK finds
# no display and the terminal answers.
printf '%s\n' "$dir/curve.x3d" |
  env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "$ostrafel" >"$dir/out" 2>"$dir/dialog.log"
check "the dialog run loads the module" maps "$dir/dialog.log" libostrafel_gtk
check "the dialog run loads GTK with it" maps "$dir/dialog.log" libgtk-3
check "without a display the dialog run asks on the terminal" grep -qx 'open x3d file' "$dir/out"

# The program alone, without its module; then beside a module that cannot
# be loaded.
for case in missing broken; do
  mkdir -p "$dir/$case/bin" "$dir/$case/lib/ostrafel"
  cp "$ostrafel" "$dir/$case/bin/ostrafel"
  [ "$case" = broken ] && echo "not a shared object" > "$dir/$case/lib/ostrafel/$(basename "$module")"
  cp "$example" "$dir/$case/curve.x3d"
  printf '%s\n' "$dir/$case/curve.x3d" |
    LD_DEBUG=files "$dir/$case/bin/ostrafel" >"$dir/out" 2>"$dir/$case.log"
  check "with the module $case the dialog run asks on the terminal" grep -qx 'open x3d file' "$dir/out"
  check "with the module $case the dialog run converts" cmp -s "$dir/$case/curve.inc" "$dir/curve.inc"
  check "with the module $case no GTK is mapped" eval '! maps "$dir/$case.log" libgtk'
  check "with the module $case the cause is said on standard error" \
    grep -q "^ostrafel: the desktop dialogs cannot be loaded: .*libostrafel_gtk.*; asking on the terminal$" "$dir/$case.log"
done

checks_end
