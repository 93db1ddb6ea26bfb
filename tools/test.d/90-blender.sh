#!/usr/bin/env bash
# The real Blender: exports the scenes of testing/blender/export_scenes.py
# again with Debian's blender and its bundled X3D exporter (one Blender
# process, headless, with Blender's factory settings) into a scratch folder,
# checks that they are the committed exports byte for byte, and runs the
# table test of testing/blender/blender_exports_test.sh on the fresh files:
# the warnings of each scene, and POV-Ray 3.7 and 3.8 loading their includes
# (3.8 where the build beside the project runs). Then the Blender add-on,
# installed from the build's zip into the same Blender, on scenes of the
# same script (testing/blender/addon_test.sh): the includes of the
# program's command line, the warnings in Blender's report, the add-on's
# errors.
#
# needs: blender povray povray-includes
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
release_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=testing/blender/exports

step "export the scenes with $(blender --version 2> /dev/null | head -n 1)" \
  env HOME="$work/home" blender -b --factory-startup --python testing/blender/export_scenes.py -- "$work/exports"
for fixture in "$fixtures"/*.x3d; do
  name=$(basename "$fixture")
  if [ ! -f "$work/exports/$name" ]; then
    fail "Blender exports $name"
  elif [ "$(head -c 2 "$fixture" | od -An -tx1 | tr -d ' ')" = 1f8b ]; then
    # gzip stores the time of writing: compared unpacked.
    check "Blender writes $name as committed (unpacked)" cmp -s <(gzip -dc "$fixture") <(gzip -dc "$work/exports/$name")
  else
    check "Blender writes $name as committed" cmp -s "$fixture" "$work/exports/$name"
  fi
done
# The world positions that Blender reports for the points, which the
# --world test compares with the program's.
for world in "$fixtures"/*.world; do
  check "Blender reports the world positions of $(basename "$world") as committed" \
    cmp -s "$world" "$work/exports/$(basename "$world")"
done
for export in "$work/exports"/*.x3d; do
  [ -f "$fixtures/$(basename "$export")" ] || fail "$(basename "$export") is committed in $fixtures"
done
run_test_script "the warnings of the fresh exports" \
  testing/blender/blender_exports_test.sh "$release_dir/run/ostrafel" "$work/exports"
for version in 3.7 3.8; do
  run_test_script "POV-Ray $version on the fresh exports" \
    testing/blender/blender_exports_test.sh "$release_dir/run/ostrafel" --povray "$version" "$work/exports"
done
run_test_script "the Blender add-on, installed from its zip into Blender, on scenes of export_scenes.py" \
  testing/blender/addon_test.sh "$release_dir/run/ostrafel" "$release_dir/blender/ostrafel_blender.zip"
stage_end
