#!/usr/bin/env bash
# The Blender add-on in the real Blender: addon_exports.py installs it from
# its zip into a headless Blender with factory settings and runs its export
# operator on scenes of export_scenes.py (one saved under a name, in a
# folder, with spaces and non-ASCII letters; the program found on PATH, in
# the add-on's preferences and beside the add-on). Each include must be the one
# that the program writes from the same export (the X3D file kept beside
# it) with the same options, byte for byte; the summary, the warnings and
# the notes must reach Blender's report (Blender prints each report as
# "Warning: TEXT", "Info: TEXT") in the program's words; the POV-Ray form
# and World Positions must change the include as --povray and --world do;
# and a missing program, one that cannot start, and a missing X3D exporter
# must give the add-on's error, not a Python traceback.
#
# usage: addon_test.sh OSTRAFEL ADDON_ZIP
set -u
source "$(dirname "$0")/../../tools/lib.sh"
ostrafel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
addon_zip=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
need_tool blender blender || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
log=$work/blender.log

code=0
env LC_ALL=C.UTF-8 HOME="$work/home" PATH="$(dirname "$ostrafel"):$PATH" \
  blender -b --factory-startup --python "$(dirname "$0")/addon_exports.py" -- "$addon_zip" "$out" \
  > "$log" 2>&1 < /dev/null || code=$?
check "Blender runs the add-on's exports (exit $code)" test "$code" = 0
check "it installs the add-on from $(basename "$addon_zip")" \
  grep -qF "Modules Installed (ostrafel_export) from '$addon_zip'" "$log"
check "no Python traceback in Blender's output" sh -c "! grep -q Traceback '$log'"
check "File > Export holds the add-on's entry" grep -q '^== menu File > Export: .*\<ostrafel_export\>' "$log"
if [ "$code" != 0 ] || [ ! -f "$out/cases.tsv" ]; then
  tail -n 30 "$log" | sed 's/^/  | /'
  checks_end
fi

# section NAME: what Blender printed while the operator ran on case NAME.
section() { awk -v name="$1" '$0 == "== end " name { exit } found; $0 == "== case " name { found = 1 }' "$log"; }

# The reports that the program's standard error gives in Blender: a warning
# as a warning, a note as an information.
expected_reports() {
  sed -n -e 's/^\(ostrafel: warning: .*\)$/Warning: \1/p' -e 's/^\(ostrafel: note: .*\)$/Info: \1/p' "$1"
}
reports_of() { section "$1" | grep -E '^(Warning|Error): |^Info: ostrafel: ' || true; }

# The program's summary as the report shows it: its lines without their
# trailing spaces, the first after "Info: ".
summary_of() {
  local first lines
  first=$(head -n 1 "$1" | sed 's/ *$//')
  lines=$(wc -l < "$1")
  section "$2" | awk -v first="Info: $first" -v n="$lines" '$0 == first { left = n } left > 0 { print; left-- }' |
    sed '1s/^Info: //'
}

with_warnings=0
while IFS=$'\t' read -r name include povray world keep; do
  [ -n "$name" ] || continue
  folder=$(dirname "$include")
  base=$(basename "$include" .inc)
  check "$name: the include $(basename "$folder")/$base.inc is written" test -f "$include"
  if [ "$keep" = 0 ]; then
    check "$name: the X3D file stays temporary: the folder holds the include alone" \
      test "$(ls -A "$folder")" = "$base.inc"
    continue
  fi
  check "$name: the X3D file is kept beside it, and nothing else" \
    test "$(ls -A "$folder" | grep -v '\.blend$' | sort)" = "$(printf '%s\n' "$base.inc" "$base.x3d" | sort)"
  options=(--povray "$povray")
  [ "$world" = 1 ] && options+=(--world)
  cli=$work/cli/$name
  mkdir -p "$cli"
  cp "$folder/$base.x3d" "$cli/"
  (cd "$cli" && "$ostrafel" "${options[@]}" "$base.x3d" > out.txt 2> err.txt)
  check "$name: the include is the one of ostrafel ${options[*]} on the export, byte for byte" \
    cmp -s "$include" "$cli/$base.inc"
  check "$name: the summary reaches Blender's report in the program's words" \
    test "$(summary_of "$cli/out.txt" "$name")" = "$(sed 's/ *$//' "$cli/out.txt")"
  check "$name: each warning and note reaches Blender's report as one, in the program's words ($(wc -l < "$cli/err.txt"))" \
    test "$(reports_of "$name")" = "$(expected_reports "$cli/err.txt")"
  [ -s "$cli/err.txt" ] && with_warnings=$((with_warnings + 1))
done < "$out/cases.tsv"
check "some of the scenes gave warnings ($with_warnings)" test "$with_warnings" -ge 4
check "the mirrored scene with POV-Ray 3.7 gives the warning of 3.7 as a warning" \
  sh -c "grep -q '^Warning: ostrafel: warning: mirrored.x3d: .*POV-Ray 3.7 does not draw' '$log'"

# The options change the include as the program's options do.
check "POV-Ray 3.7 gives the include without \"array mixed\", 3.8 with it" \
  sh -c "! grep -q 'array mixed' '$out/good/good.inc' && grep -q 'array mixed' '$out/good 3.8/good.inc'"
check "World Positions gives another include than without" \
  sh -c "! cmp -s '$out/parented/parented_empty.inc' '$out/parented world/parented_empty.inc'"
check "the temporary export gives the include of the kept one" cmp -s "$out/good temporary/good.inc" "$out/good/good.inc"
for place in preference beside; do
  check "the program in the add-on's $place, none on PATH: the include of the one on PATH" \
    cmp -s "$out/good $place/good.inc" "$out/good/good.inc"
done
check "the scene saved as \"Szene ä 1.blend\" in \"Szenen für Blender ä ø\"" \
  test -f "$out/Szenen für Blender ä ø/Szene ä 1.blend"

# The failures: the add-on's error, raised by the operator, no traceback.
error_of() { sed -n "s/^== error $1: //p" "$log"; }
check "no program: the add-on's error says where it looked" \
  sh -c "error=\$(sed -n 's/^== error missing_program: //p' '$log')
    case \$error in 'Error: cannot find the Ostrafel program ostrafel: not set in the add-on'\\''s preferences, not beside the add-on ('*'/ostrafel_export/ostrafel), not on PATH ($out/no program here);'*) ;; *) exit 1 ;; esac"
check "a program that cannot start: the add-on's error names it and why" \
  test "$(error_of cannot_start)" = "Error: cannot start the Ostrafel program $out/no program here/ostrafel: Exec format error"
check "no X3D exporter: the add-on's error names the extension to enable" \
  sh -c "grep -q '^== error missing_exporter: Error: Blender.s X3D exporter (export_scene.x3d) is not enabled: .*\"Web3D X3D/VRML2 format\"' '$log'"
checks_end
