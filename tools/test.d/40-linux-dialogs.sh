#!/usr/bin/env bash
# The Linux program's GTK dialogs (CTest label "gtk"): their unit tests on a
# virtual display, and the dialog run driven with xdotool as a user would
# (dialogs/gtk_e2e_test.sh, on a display of its own). Every wait has a
# timeout.
#
# OSTRAFEL_SCREENSHOTS=DIR keeps a picture of each dialog in DIR.
#
# needs: xvfb xauth xdotool imagemagick x11-utils
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
release_build
release_needs_gtk || stage_end
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work" || fail "Xvfb starts"
ctest_run "$release_dir" -L gtk
stage_end
