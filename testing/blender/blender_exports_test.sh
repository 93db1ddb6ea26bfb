#!/usr/bin/env bash
# Scenes exported by the real Blender (testing/blender/exports/, made by
# export_scenes.py), each converted by the program: the warnings it prints
# are exactly the ones of the table below, one printed line for each entry
# and none besides; the exit status is 0, and 1 under --strict exactly when
# there is a warning; the include is written either way, and the export with
# "Compress" gives the include of the plain one. With --povray VERSION each
# include is loaded instead into POV-Ray 3.7 (Debian's povray) or 3.8 (the
# build beside the project, ../shared/tools/povray-3.8, or
# $OSTRAFEL_POVRAY38), as tools/povray_check.sh does: it refuses exactly the
# cases whose warnings say so.
#
# usage: blender_exports_test.sh OSTRAFEL [--povray 3.7|3.8] [EXPORTS_FOLDER]
# EXPORTS_FOLDER holds SCENE.x3d for every scene of the table (by default the
# committed exports); tools/test.d/90-blender.sh gives it fresh ones. Exit 77
# (a skip) with --povray when that POV-Ray is missing or cannot run.
set -u
export LC_ALL=C
source "$(dirname "$0")/../../tools/lib.sh"
source "$ostrafel_root/tools/povray_check.sh"
ostrafel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
load=false
if [ "${1:-}" = --povray ]; then
  load=true
  load_version=${2:?--povray needs a version, 3.7 or 3.8}
  shift 2
fi
exports=$(cd "${1:-$(dirname "$0")/exports}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The warnings of each scene: SCENE, then one bash pattern (`*` for any text)
# per warning that the whole text after "ostrafel: warning: SCENE.x3d: " must
# match; "-" for a scene without warnings. Every scene of the folder is here.
# SCENE/3.7 adds a warning of the include for POV-Ray 3.7 (--povray 3.7)
# alone; the other warnings are those of both includes.
expected_warnings() {
  cat << 'TABLE'
good -
compress -
parented_unexported -
shift_d_moved -
startup_objects startup_objects_spheres, startup_objects_cones: 3 Transforms that are not point data joined in too: "Cube" (line 18), "Light" (line 53), "Camera" (line 66); export only the points (Blender: "Selection Only") to leave them out
negative_x negative_x_lathe: every point but the first and the last needs x >= 0 after the sign change (x <= 0 in the X3D file); "pointData_002" (line 45) has x -0.816, "pointData_003" (line 58) has x -1.010, "pointData_004" (line 71) has x -1.012 and 3 more; POV-Ray refuses the include (POV-Ray 3.7: "Incorrect point in lathe", 3.8: "Lathe with cubic spline has a point with an x value < 0.0")
parented_empty parented_empty_lathe: every point but the first and the last needs x >= 0 after the sign change *; POV-Ray refuses the include (POV-Ray 3.7: "Incorrect point in lathe", 3.8: "Lathe with cubic spline has a point with an x value < 0.0")
parented_empty parented_empty_spheres, parented_empty_cones: 1 Transform that is not point data joined in too: "Empty" (line 18); export only the points *
parented_empty points inside another Transform: "pointData_001" (line 23) in "Empty" (line 18), "pointData_002" (line 50) in "Empty" (line 18), "pointData_003" (line 63) in "Empty" (line 18) and 5 more; their values are local to that parent, not where the point is in the scene: keep the points unparented
parented_point parented_point_lathe: every point but the first and the last needs x >= 0 after the sign change *; POV-Ray refuses the include (POV-Ray 3.7: "Incorrect point in lathe", 3.8: "Lathe with cubic spline has a point with an x value < 0.0")
parented_point points inside another Transform: "pointData_002" (line 44) in "pointData_001" (line 18), "pointData_003" (line 57) in "pointData_001" (line 18), * and 4 more; their values are local to that parent*
shift_d_copy points out of the order of their names: the shapes follow the order of the file, in which "pointData_005_001" (line 110) comes after "pointData_006" (line 97); rename the points in the order of the curve, or bring them into it: Blender writes the objects in the order of the view layer, a child collection's objects before the collection's own, and each collection's in the order in which they were made or moved into it (with M)
front_view front_view_prism_z: the outline in x and z has no area (the points lie on one line in that plane), so the prism shows nothing
hierarchy_off no point data: no Transform is named pointData... (8 Transform DEF= lines seen, 8 of them mesh transforms (ifs, skipped)); the names pointData... are only on mesh transforms (..._ifs_TRANSFORM), as Blender writes them with "Hierarchy" off: export with "Hierarchy" on; the include holds only its header
apply_scale apply_scale_sweep_cubic, apply_scale_sweep_linear, apply_scale_spheres, apply_scale_cones: every point has the radius 1 (an x scale of 1), more than the longest step from one point to the next, so the shapes swallow the curve; objects sized in their meshes (Blender's Apply Scale, or scaling in Edit Mode) keep a scale of 1: give each point its radius as its X scale in Object Mode
mirrored -
mirrored/3.7 mirrored_sweep_cubic, mirrored_sweep_linear, mirrored_spheres, mirrored_cones: the radius (the x scale) is negative in "pointData_001" (line 18) "-0.120", * and 5 more; a mirrored object (scale -1) gives a sweep that POV-Ray 3.7 does not draw
one_point one point-data record for the whole curve: where its points are one object (a curve converted to a mesh, an Array modifier, instances), each point must be an object of its own (Object > Apply > Make Instances Real; in Edit Mode Mesh > Separate > By Loose Parts), named pointData_001, pointData_002, ...
one_point one_point_lathe: a cubic lathe needs at least 4 points, the file has 1 point-data record; POV-Ray refuses the include ("Prism with cubic splines must have at least four points")
one_point one_point_prism_z, one_point_prism_y: a linear prism needs at least 3 points, the outline of 1 point-data record has 2 (with the closing point); POV-Ray refuses the include ("Prism with linear splines must have at least three points")
one_point one_point_sweep_cubic: a cubic sphere sweep needs at least 4 spheres, 1 point-data record gives 3; POV-Ray refuses the include ("Too few modeling spheres for interpolation type")
two_points two_points_lathe: a cubic lathe needs at least 4 points, the file has 2 point-data records; POV-Ray refuses the include ("Prism with cubic splines must have at least four points")
two_points two_points_prism_z: the outline in x and z has no area *
two_points two_points_prism_y: the outline in x and y has no area *
three_points three_points_lathe: a cubic lathe needs at least 4 points, the file has 3 point-data records; POV-Ray refuses the include ("Prism with cubic splines must have at least four points")
no_names no point data: no Transform is named pointData... (16 Transform DEF= lines seen, 8 of them mesh transforms (ifs, skipped)); name the objects of the curve pointData_001, pointData_002, ...; the include holds only its header
small_vase small_vase_sweep_cubic, small_vase_sweep_linear, small_vase_spheres, small_vase_cones: the radius is 0 in the include, which keeps three decimals, in "pointData_001" (line 18) "0.000", "pointData_002" (line 45) "0.000", "pointData_003" (line 58) "0.000" and 5 more; the sweeps, spheres and cones vanish there: the scene is modelled small, or exported with the exporter's "Scale" below 1 (it scales positions and radii alike): model the scene larger, or export with "Scale" 1, so that every radius (the x scale) is 0.001 or more
small_vase pointArray and every shape: the points span only 0.024 (less than 0.1), and the include keeps three decimals: each coordinate is cut to the grid of 0.001, which moves a point by up to 0.001 in each axis (4% of that span) and changes the shape of the curve: the scene is modelled small, or exported with the exporter's "Scale" below 1 (it scales positions and radii alike): model the scene larger, or export with "Scale" 1
tiny_radius tiny_radius_sweep_cubic, tiny_radius_sweep_linear, tiny_radius_spheres, tiny_radius_cones: the radius is 0 in the include, which keeps three decimals, in "pointData_001" (line 18) "0.000", * and 5 more; the sweeps, spheres and cones vanish there: *
two_curves 2 curves in one file, by the names of the points: "pointData_a" (6 points), "pointData_b" (6 points); the shapes join them into one, from the end of one curve to the start of the next: each curve needs a file of its own (Blender: select its points and export with "Selection Only")
hidden_points numbers missing among the points: "pointData_005", "pointData_009"; Blender does not export objects hidden (H) or disabled in viewports, nor those of a collection hidden (the eye), excluded from the view layer (the checkbox) or disabled in viewports (the screen icon), nor, with "Selection Only", those that cannot be selected (the arrow): Alt+H shows only objects hidden with H; in the Outliner, show each missing object and every collection that holds it, tick the checkbox, enable the screen icon and the arrow, and export again, or number the points without gaps
instanced_vertices no point data: the points are copies of one object, "OB_pointData_001" (line 121), in 12 mesh transforms (..._ifs_TRANSFORM), as Blender writes an object instanced on the vertices or faces of another: each point must be an object of its own (Object > Apply > Make Instances Real), named pointData_001, pointData_002, ...; the include holds only its header
converted_curve converted_curve_lathe: a cubic lathe needs at least 4 points, the file has 1 point-data record; *
converted_curve converted_curve_prism_z, converted_curve_prism_y: a linear prism needs at least 3 points, *
converted_curve converted_curve_sweep_cubic: a cubic sphere sweep needs at least 4 spheres, *
converted_curve one point-data record for the whole curve: where its points are one object (a curve converted to a mesh, *
array_modifier array_modifier_lathe: a cubic lathe needs at least 4 points, the file has 1 point-data record; *
array_modifier array_modifier_prism_z, array_modifier_prism_y: a linear prism needs at least 3 points, *
array_modifier array_modifier_sweep_cubic: a cubic sphere sweep needs at least 4 spheres, *
array_modifier one point-data record for the whole curve: where its points are one object (a curve converted to a mesh, an Array modifier, *
empties_hierarchy_off no point data: the file holds no Transform at all (no Transform DEF= line), as Blender writes Empties with "Hierarchy" off: export with "Hierarchy" on; the include holds only its header
empties_size empties_size_sweep_cubic, empties_size_sweep_linear, empties_size_spheres, empties_size_cones: every point has the radius 1 (an x scale of 1), more than the longest step from one point to the next, so the shapes swallow the curve; the points are Empties, whose Size does not reach the file: give each point its radius as its X scale in Object Mode
h3d_extensions -
utf8_names utf8_names_lathe: every point but the first and the last needs x >= 0 after the sign change (x <= 0 in the X3D file); "pointData_ä_004" (line 131) has x -1.012; POV-Ray refuses the include *
utf8_names utf8_names_spheres, utf8_names_cones: 3 Transforms that are not point data joined in too: "Würfel" (line 18), "Light" (line 53), "Camera" (line 66); export only the points *
child_collection points out of the order of their names: the shapes follow the order of the file, in which "pointData_001" (line 84) comes after "pointData_008" (line 71); rename the points in the order of the curve, or bring them into it: Blender writes the objects in the order of the view layer, a child collection's objects before the collection's own, *
uneven_parent uneven_parent_lathe: every point but the first and the last needs x >= 0 after the sign change (x <= 0 in the X3D file); "pointData_002" (line 55) has x -0.450, "pointData_003" (line 68) has x -0.468, "pointData_004" (line 81) has x -0.280; POV-Ray refuses the include (POV-Ray 3.7: "Incorrect point in lathe", 3.8: "Lathe with cubic spline has a point with an x value < 0.0")
uneven_parent uneven_parent_spheres, uneven_parent_cones: 2 Transforms that are not point data joined in too: "Empty" (line 18), "Turned" (line 23); export only the points (Blender: "Selection Only") to leave them out
uneven_parent points inside another Transform: "pointData_001" (line 28) in "Turned" (line 23), "pointData_002" (line 55) in "Turned" (line 23), "pointData_003" (line 68) in "Turned" (line 23) and 5 more; their values are local to that parent, not where the point is in the scene: keep the points unparented
uneven_parent 2 parents of an uneven scale holding Transforms turned against their axes: "Empty" (line 18), "Turned" (line 23); Blender's exporter writes each level as translation, rotation and scale, so the shear that such a parent gives what it holds is lost in the file, and the points inside lie elsewhere than Blender shows them, with --world too: in Blender, apply the parent's scale (Ctrl+A > Scale) before parenting or before the export, or clear the parent of the points keeping their place (Alt+P > Clear and Keep Transformation)
mirrored_parent mirrored_parent_lathe: every point but the first and the last needs x >= 0 after the sign change (x <= 0 in the X3D file); "pointData_002" (line 50) has x -0.816, "pointData_003" (line 63) has x -1.010, "pointData_004" (line 76) has x -1.012 and 3 more; POV-Ray refuses the include (POV-Ray 3.7: "Incorrect point in lathe", 3.8: "Lathe with cubic spline has a point with an x value < 0.0")
mirrored_parent mirrored_parent_spheres, mirrored_parent_cones: 1 Transform that is not point data joined in too: "Empty" (line 18); export only the points (Blender: "Selection Only") to leave them out
mirrored_parent points inside another Transform: "pointData_001" (line 23) in "Empty" (line 18), "pointData_002" (line 50) in "Empty" (line 18), "pointData_003" (line 63) in "Empty" (line 18) and 5 more; their values are local to that parent, not where the point is in the scene: keep the points unparented
mirrored_parent/3.7 mirrored_parent_spheres, mirrored_parent_cones: the radius (the x scale) is negative in "Empty" (line 18) "-1.000", which is not point data (a mirrored parent or object); the sweeps hold only the points' radii, which are not negative, and POV-Ray 3.7 draws them
hidden_collections numbers missing among the points: "pointData_003", "pointData_005", "pointData_007" and 1 more; Blender does not export objects hidden (H) or disabled in viewports, nor those of a collection hidden (the eye), excluded from the view layer (the checkbox) or disabled in viewports (the screen icon), nor, with "Selection Only", those that cannot be selected (the arrow): Alt+H shows only objects hidden with H; in the Outliner, show each missing object and every collection that holds it, tick the checkbox, enable the screen icon and the arrow, and export again, or number the points without gaps
edit_mode_moved pointArray and every shape: all 8 point-data records are at one place, <-0.000, 0.000, 0.000>, so the shapes show no curve: Blender writes where each object's origin is, and points moved in Edit Mode keep their origins where they were: in Object Mode select the points and use Object > Set Origin > Origin to Geometry, or move the objects themselves in Object Mode
edit_mode_moved edit_mode_moved_cones: every cone is left out, as each would join two records at one place, which POV-Ray refuses ("Degenerate cone/cylinder"): the union of cones is empty, POV-Ray says "Should have at least 2 objects in csg" and draws nothing of it
export_scale export_scale_sweep_cubic, export_scale_sweep_linear, export_scale_spheres, export_scale_cones: the radius is 0 in the include, which keeps three decimals, in "pointData_001" (line 18) "0.000", "pointData_002" (line 45) "0.000", "pointData_003" (line 58) "0.000" and 5 more; the sweeps, spheres and cones vanish there: the scene is modelled small, or exported with the exporter's "Scale" below 1 (it scales positions and radii alike): model the scene larger, or export with "Scale" 1, so that every radius (the x scale) is 0.001 or more
export_scale pointArray and every shape: the points span only 0.024 (less than 0.1), and the include keeps three decimals: each coordinate is cut to the grid of 0.001, which moves a point by up to 0.001 in each axis (4% of that span) and changes the shape of the curve: the scene is modelled small, or exported with the exporter's "Scale" below 1 (it scales positions and radii alike): model the scene larger, or export with "Scale" 1
cut_short the file ends inside the scene's Transforms, before </X3D>: the export was cut short (a full disk, or an export that was stopped), and the include holds only what came before the cut: export the scene again
cut_short cut_short_lathe: a cubic lathe needs at least 4 points, the file has 3 point-data records; POV-Ray refuses the include ("Prism with cubic splines must have at least four points")
collection_instance no point data: no Transform is named pointData... (9 Transform DEF= lines seen, 8 of them mesh transforms (ifs, skipped)); the names pointData... are only on mesh transforms (..._ifs_TRANSFORM) inside "Points" (line 18), as Blender writes the objects of a collection instance: each point must be an object of its own: select the instance and use Object > Apply > Make Instances Real, then export the new points (pointData_001.001, ...) with "Selection Only"; the include holds only its header
TABLE
}

# The number of points in each scene's include.
expected_points() {
  case $1 in
    hierarchy_off | no_names | instanced_vertices | empties_hierarchy_off | collection_instance) echo 0 ;;
    one_point | converted_curve | array_modifier) echo 1 ;;
    two_points) echo 2 ;;
    three_points | cut_short) echo 3 ;;
    shift_d_copy | shift_d_moved) echo 7 ;;
    hidden_points) echo 10 ;;
    hidden_collections) echo 8 ;;
    two_curves) echo 12 ;;
    *) echo 8 ;;
  esac
}

# The failure of each scene that is refused: the file that Blender leaves
# when its export fails is empty.
expected_failure() {
  case $1 in
    h3d_extensions) echo "ostrafel: cannot read $1.x3d: the file is empty" ;;
  esac
}

scenes=$(expected_warnings | cut -d ' ' -f 1 | sed 's#/3\.7$##' | awk '!seen[$0]++')
for x3d in "$exports"/*.x3d; do
  scene=$(basename "$x3d" .x3d)
  printf '%s\n' "$scenes" | grep -qxF "$scene" || fail "$scene.x3d: a scene that the table lacks"
done

if $load; then
  povray_setup "$load_version" "${OSTRAFEL_POVRAY38:-$(dirname "$ostrafel_root")/shared/tools/povray-3.8/povray38}" \
    "$work" || exit $?
fi

# warnings_match SCENE STDERR [3.7]: every warning printed matches one
# pattern of the table (with 3.7, the scene's SCENE/3.7 ones too) and every
# pattern one warning; the mismatches are printed.
warnings_match() {
  local scene=$1 err=$2 prefix="ostrafel: warning: $1.x3d: " ok=0 line text pattern i found
  local -a patterns=() used=()
  local keys="$scene"
  [ "${3:-}" = 3.7 ] && keys="$scene\|$scene\/3\.7"
  while IFS= read -r pattern; do
    [ "$pattern" = - ] || patterns+=("$pattern")
  done < <(expected_warnings | sed -n "s/^\($keys\) //p")
  for i in "${!patterns[@]}"; do used[i]=no; done
  while IFS= read -r line; do
    if [ "${line#"$prefix"}" = "$line" ]; then
      echo "  not a warning of $scene.x3d: $line"
      ok=1
      continue
    fi
    text=${line#"$prefix"}
    found=no
    for i in "${!patterns[@]}"; do
      # shellcheck disable=SC2053 # the table holds patterns
      if [ "${used[i]}" = no ] && [[ $text == ${patterns[i]} ]]; then
        used[i]=yes
        found=yes
        break
      fi
    done
    if [ "$found" = no ]; then
      echo "  a warning that the table does not expect: $text"
      ok=1
    fi
  done < "$err"
  for i in "${!patterns[@]}"; do
    if [ "${used[i]}" = no ]; then
      echo "  a warning of the table that was not printed: ${patterns[i]}"
      ok=1
    fi
  done
  return "$ok"
}

# strict_run_matches CODE EXPECTED DIR SCENE: the --strict run exited
# EXPECTED, printed the warnings of the plain run and wrote the include.
strict_run_matches() {
  test "$1" = "$2" && cmp -s "$3/err.txt" "$3/strict.txt" && test -f "$3/$4.inc"
}

# summary_first FILE: standard output and error in one, as a terminal shows
# them: the summary's nine lines come whole before the first warning.
summary_first() {
  head -n 9 "$1" | tail -n 1 | grep -qx -- '-   cones added' && ! head -n 9 "$1" | grep -q 'warning'
}

# refused_as_table SCENE DIR: the scene that the program refuses exits 1
# with the table's message alone and keeps the include there was.
refused_as_table() {
  local code=0
  echo "earlier include" > "$2/$1.inc"
  (cd "$2" && "$ostrafel" "$1.x3d" > out.txt 2> err.txt) || code=$?
  test "$code" = 1 && test "$(cat "$2/err.txt")" = "$(expected_failure "$1")" && test ! -s "$2/out.txt" &&
    test "$(cat "$2/$1.inc")" = "earlier include"
}

for scene in $scenes; do
  dir=$work/$scene
  mkdir -p "$dir"
  if [ ! -f "$exports/$scene.x3d" ]; then
    fail "$scene: no export $scene.x3d in $exports"
    continue
  fi
  cp "$exports/$scene.x3d" "$dir/"
  if [ -n "$(expected_failure "$scene")" ]; then
    if $load; then
      pass "$scene: refused, as the table says: nothing for POV-Ray to load"
    else
      check "$scene: refused with \"$(expected_failure "$scene")\", the earlier include kept" refused_as_table "$scene" "$dir"
    fi
    continue
  fi
  if $load; then
    povray_check "Blender's $scene.x3d" "$dir/$scene.x3d"
    continue
  fi
  code=0
  (cd "$dir" && "$ostrafel" "$scene.x3d" > out.txt 2> err.txt) || code=$?
  check "$scene: exit status 0 (it is $code)" test "$code" = 0
  points=$(expected_points "$scene")
  if [ "$points" = 0 ]; then
    check "$scene: the include is written, its header alone" cmp -s "$dir/$scene.inc" <(header_lines "$scene")
  else
    check "$scene: the include is written, with $points points" test "$(points_of "$dir/$scene.inc")" = "$points"
  fi
  if warnings_match "$scene" "$dir/err.txt"; then
    pass "$scene: the warnings of the table and no others ($(wc -l < "$dir/err.txt"))"
  else
    fail "$scene: the warnings of the table and no others"
  fi
  mkdir -p "$dir/v37"
  cp "$exports/$scene.x3d" "$dir/v37/"
  (cd "$dir/v37" && "$ostrafel" --povray 3.7 "$scene.x3d" > /dev/null 2> err.txt)
  if warnings_match "$scene" "$dir/v37/err.txt" 3.7; then
    pass "$scene: with --povray 3.7, the warnings of the table for POV-Ray 3.7 and no others ($(wc -l < "$dir/v37/err.txt"))"
  else
    fail "$scene: with --povray 3.7, the warnings of the table for POV-Ray 3.7 and no others"
  fi
  if [ "$points" != 0 ] && [ -s "$dir/err.txt" ]; then
    (cd "$dir/v37" && "$ostrafel" "$scene.x3d" > both.txt 2>&1)
    check "$scene: on one terminal the summary comes whole before the warnings" summary_first "$dir/v37/both.txt"
  fi
  rm "$dir/$scene.inc"
  code=0
  (cd "$dir" && "$ostrafel" --strict "$scene.x3d" > /dev/null 2> strict.txt) || code=$?
  strict_code=0
  grep -q '^ostrafel: warning: ' "$dir/err.txt" && strict_code=1  # a note fails nothing
  check "$scene: --strict exits $strict_code (it is $code), with the same warnings, and writes the include" \
    strict_run_matches "$code" "$strict_code" "$dir" "$scene"
done

# The same scene exported with "Compress" gives the same include.
if ! $load; then
  check "compress: its include is the one of good.x3d but for the name" \
    cmp -s <(sed 's/compress/good/g' "$work/compress/compress.inc") "$work/good/good.inc"
fi

checks_end
