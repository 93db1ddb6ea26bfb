#!/usr/bin/env bash
# The README's picture of the add-on's export dialog (docs/blender_addon.png):
# Blender 3.4.1 under Xvfb with factory settings, the add-on installed from
# the build's zip, the good scene saved as vase.blend in a folder
# /home/user/Vase (in a mount namespace of its own when run as root, so that
# the picture shows no path of this machine), File > Export > POV-Ray points
# (.inc) open in the whole window.
#
# usage: bash testing/blender/dialog_picture.sh ADDON_ZIP OUT.png
# needs: blender xvfb xauth imagemagick
set -eu
addon_zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
picture=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" = 0 ] && [ -z "${OSTRAFEL_PICTURE_NAMESPACE:-}" ]; then
  exec env OSTRAFEL_PICTURE_NAMESPACE=1 unshare -m bash "$0" "$addon_zip" "$picture"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
if [ -n "${OSTRAFEL_PICTURE_NAMESPACE:-}" ]; then
  mount -t tmpfs none /home
  home=/home/user
fi
mkdir -p "$home/Vase"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1100x720x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb=$!
read -r display < "$work/display"
HOME=$home LC_ALL=C.UTF-8 blender -b --factory-startup --python "$here/dialog_picture.py" -- \
  build "$addon_zip" "$home/Vase" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
DISPLAY=:$display HOME=$home LC_ALL=C.UTF-8 blender --factory-startup --window-geometry 0 0 1100 720 \
  "$home/Vase/vase.blend" --python "$here/dialog_picture.py" -- open > "$work/blender.log" 2>&1 &
blender=$!
for _ in $(seq 300); do
  grep -q '^== dialog open' "$work/blender.log" && break
  sleep 0.1
done
grep -q '^== dialog open' "$work/blender.log" || { cat "$work/blender.log"; kill "$blender" "$xvfb"; exit 1; }
sleep 2
DISPLAY=:$display import -window root "$picture"
kill "$blender" "$xvfb"
wait "$blender" "$xvfb" 2> /dev/null || true
echo "wrote $picture"
