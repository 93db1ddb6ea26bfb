#!/usr/bin/env bash
# Renders the preview scene that "ostrafel --preview" writes in a real
# POV-Ray (3.7 with the include written for it, 3.8 with the default one)
# and checks that each of the seven shapes is in the picture: the scene with
# that shape alone differs from the scene with none, by more than a few
# pixels and by less than half the picture. The cases: the bundled vase and
# Blender exports; examples/curve.x3d, whose two points POV-Ray refuses for
# the include's lathe, is refused for that reason alone, as warned.
#
# usage: preview_render_test.sh OSTRAFEL 3.7|3.8 [POVRAY38]
# Exit 77 (a skip) when that POV-Ray is missing or cannot run.
set -u
export LC_ALL=C
source "$(dirname "$0")/../tools/lib.sh"
ostrafel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
repo=$ostrafel_root
povray38=${3:-${OSTRAFEL_POVRAY38:-$(dirname "$repo")/shared/tools/povray-3.8/povray38}}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$repo/tools/povray_check.sh"
povray_setup "$version" "$povray38" "$work" || exit $?
form=()
[ "$version" = 3.8 ] || form=(--povray 3.7)
width=320
height=240

# render SCENE PICTURE: a small picture of the scene, as PPM; POV-Ray's
# fatal message in PICTURE.fatal.
render() {
  "${povray[@]}" +I"$1" +O"$2" +FP +W$width +H$height -D -V -GA +GF"$2.fatal" > "$2.out" 2>&1
}

# changed A B: how many bytes of the two pictures differ.
changed() { cmp -l "$1" "$2" | wc -l; }

# The preview scene of X3D written beside it, in the form of this POV-Ray.
write_preview() {  # write_preview NAME X3D: the scene's path on standard output
  local dir base
  dir=$(dirname "$2")
  base=$(basename "$2" .x3d)
  if ! "$ostrafel" --preview "${form[@]}" "$2" > "$dir/summary.txt" 2> "$dir/stderr.txt"; then
    fail "$1: ostrafel --preview failed: $(cat "$dir/stderr.txt")"
    return 1
  fi
  if ! grep -qx "$dir/${base}_preview.pov created" "$dir/summary.txt" || [ ! -f "$dir/${base}_preview.pov" ]; then
    fail "$1: no preview scene said and written: $(cat "$dir/summary.txt")"
    return 1
  fi
  echo "$dir/${base}_preview.pov"
}

# shows_every_shape NAME X3D
shows_every_shape() {
  local name=$1 scene dir line shape bytes=$((width * height * 3)) n=0 differ
  scene=$(write_preview "$name" "$2") || return
  dir=$(dirname "$scene")
  if ! (cd "$dir" && render "$(basename "$scene")" full.ppm); then
    fail "$name: POV-Ray $version does not render the preview: $(cat "$dir/full.ppm.fatal" 2> /dev/null)"
    return
  fi
  # The scene without its shapes and names; then with one shape alone.
  grep -v '^Preview\(Place\|Label\)(' "$scene" > "$dir/none.pov"
  (cd "$dir" && render none.pov none.ppm) || { fail "$name: the scene without shapes does not render"; return; }
  while IFS= read -r line; do
    shape=${line#PreviewPlace(}
    shape=${shape%%,*}
    n=$((n + 1))
    { cat "$dir/none.pov"; echo "$line"; } > "$dir/alone.pov"
    if ! (cd "$dir" && render alone.pov "alone$n.ppm"); then
      fail "$name: $shape alone does not render: $(cat "$dir/alone$n.ppm.fatal" 2> /dev/null)"
      continue
    fi
    differ=$(changed "$dir/none.ppm" "$dir/alone$n.ppm")
    if [ "$differ" -gt 30 ] && [ "$differ" -lt $((bytes / 2)) ]; then
      pass "$name: $shape is in the picture of POV-Ray $version ($differ of $bytes bytes)"
    else
      fail "$name: $shape in POV-Ray $version changes $differ of $bytes bytes of the picture"
    fi
  done < <(grep '^PreviewPlace(' "$scene")
  [ "$n" = 7 ] || fail "$name: the preview places $n shapes, not 7"
  # Each name under its shape, and the full picture more than every shape.
  differ=$(changed "$dir/none.ppm" "$dir/full.ppm")
  if [ "$differ" -gt "$(changed "$dir/none.ppm" "$dir/alone1.ppm")" ]; then
    pass "$name: the full preview holds more than one shape"
  else
    fail "$name: the full preview is no more than its first shape"
  fi
}

for x3d in "$repo"/examples/vase.x3d "$repo"/testing/blender/exports/{good,two_curves,startup_objects}.x3d; do
  stem=$(basename "$x3d" .x3d)
  mkdir -p "$work/$stem"
  cp "$x3d" "$work/$stem/"
  shows_every_shape "$stem" "$work/$stem/$stem.x3d"
done

# Two points: the include's cubic lathe, which POV-Ray refuses (and the
# warnings say so), is the only reason the preview does not render.
mkdir -p "$work/curve"
cp "$repo/examples/curve.x3d" "$work/curve/"
if scene=$(write_preview curve "$work/curve/curve.x3d"); then
  reason="Prism with cubic splines must have at least four points"
  if (cd "$work/curve" && render curve_preview.pov full.ppm); then
    fail "curve: POV-Ray $version renders the include that it refuses for the lathe"
  elif grep -q "^File: curve.inc " "$work/curve/full.ppm.fatal" && grep -qF "$reason" "$work/curve/full.ppm.fatal" &&
    grep -q "curve_lathe: .*POV-Ray refuses the include (\"$reason\")" "$work/curve/stderr.txt"; then
    pass "curve: POV-Ray $version refuses only the warned lathe of the include"
  else
    fail "curve: refused otherwise than warned: $(cat "$work/curve/full.ppm.fatal" "$work/curve/stderr.txt")"
  fi
fi

# The scene for POV-Ray 3.8 says so in POV-Ray 3.7, before the include.
if [ "$version" = 3.7 ]; then
  mkdir -p "$work/v38"
  cp "$repo/examples/vase.x3d" "$work/v38/"
  "$ostrafel" --preview "$work/v38/vase.x3d" > /dev/null 2>&1
  if ! (cd "$work/v38" && render vase_preview.pov full.ppm) &&
    grep -q "requires POV-Ray version 3.8" "$work/v38/full.ppm.fatal"; then
    pass "the preview for POV-Ray 3.8 says so in POV-Ray 3.7"
  else
    fail "the preview for POV-Ray 3.8 in POV-Ray 3.7: $(cat "$work/v38/full.ppm.fatal" 2> /dev/null)"
  fi
fi
checks_end
