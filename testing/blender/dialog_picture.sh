#!/usr/bin/env bash
# The README's pictures of the Blender add-on: Blender 3.4.1 under Xvfb with
# factory settings, the add-on installed from the build's zip, the scene
# parented_empty of export_scenes.py saved as vase.blend in a folder
# /home/user/Vase (in a mount namespace of its own when run as root, so that
# the pictures show no path of this machine). DIALOG.png: File > Export >
# POV-Ray points (.inc) open in the whole window; REPORT.png: Blender's
# report of the warnings once "Export POV-Ray points" is clicked, which
# must write vase.inc.
#
# usage: bash testing/blender/dialog_picture.sh OSTRAFEL ADDON_ZIP DIALOG.png REPORT.png
# needs: blender xvfb xauth xdotool imagemagick
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
ostrafel=$(absolute "$1")
addon_zip=$(absolute "$2")
dialog=$(absolute "$3")
report=$(absolute "$4")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" = 0 ] && [ -z "${OSTRAFEL_PICTURE_NAMESPACE:-}" ]; then
  exec env OSTRAFEL_PICTURE_NAMESPACE=1 unshare -m bash "$0" "$ostrafel" "$addon_zip" "$dialog" "$report"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
if [ -n "${OSTRAFEL_PICTURE_NAMESPACE:-}" ]; then
  mount -t tmpfs none /home
  home=/home/user
fi
mkdir -p "$home/Vase"
export HOME=$home LC_ALL=C.UTF-8 PATH=$(dirname "$ostrafel"):$PATH
blender -b --factory-startup --python "$here/dialog_picture.py" -- build "$addon_zip" "$home/Vase" \
  > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1100x720x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb=$!
read -r display < "$work/display"
export DISPLAY=:$display
blender --factory-startup --window-geometry 0 0 1100 720 "$home/Vase/vase.blend" \
  --python "$here/dialog_picture.py" -- open > "$work/blender.log" 2>&1 &
blender=$!
stop() { kill "$blender" "$xvfb" 2> /dev/null; wait "$blender" "$xvfb" 2> /dev/null || true; }
waited() {  # waited SECONDS COMMAND...: polls every 0.1 s
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
if ! waited 30 grep -q '^== dialog open' "$work/blender.log"; then
  cat "$work/blender.log"
  stop
  exit 1
fi
sleep 2
import -window root "$dialog"
# The dialog's button "Export POV-Ray points", at the bottom right.
xdotool mousemove 1020 677 click 1
if ! waited 30 test -f "$home/Vase/vase.inc"; then
  echo "dialog_picture.sh: the export wrote no vase.inc" >&2
  cat "$work/blender.log"
  stop
  exit 1
fi
sleep 1
import -window root "$report"
stop
echo "wrote $dialog and $report"
