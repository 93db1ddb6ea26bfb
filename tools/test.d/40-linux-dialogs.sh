#!/usr/bin/env bash
# The Linux program's GTK dialogs: built with GTK 3 into build-linux-dialogs/,
# then on a virtual display the dialogs' unit tests and the dialog run driven
# with xdotool as a user would (dialogs/gtk_e2e_test.sh). Fails on any
# failure; every wait has a timeout.
#
# OSTRAFEL_SCREENSHOTS=DIR keeps a picture of each dialog in DIR.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
bash tools/install-deps.sh g++ cmake make googletest pkg-config libgtk-3-dev \
  xvfb xauth xdotool imagemagick x11-utils

cmake -S . -B build-linux-dialogs -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! grep -q '^GTK3_FOUND:INTERNAL=1$' build-linux-dialogs/CMakeCache.txt; then
  echo "GTK 3 was not found: the program would have no desktop dialogs" >&2
  exit 1
fi
cmake --build build-linux-dialogs -j"$(nproc)" --target ostrafel desktop_dialogs_test
timeout 300 bash dialogs/gtk_e2e_test.sh build-linux-dialogs/run/ostrafel \
  build-linux-dialogs/dialogs/desktop_dialogs_test
