#!/usr/bin/env bash
# Installs what is missing, builds ostrafel in build/ (the Release build of
# the README's "Installing on Linux") and converts the bundled examples: the
# vase loads everywhere, the two-point curve shows a warning.
set -eu
source "$(dirname "$0")/lib.sh"
cd "$ostrafel_root"
install_packages g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev
step "configure build/ (Release)" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
step "build ostrafel" cmake --build build -j"$(nproc)" --target ostrafel
echo "build/run/ostrafel examples/vase.x3d:"
build/run/ostrafel examples/vase.x3d
echo "-> examples/vase.inc"
echo
echo "build/run/ostrafel examples/curve.x3d:"
build/run/ostrafel examples/curve.x3d
echo "-> examples/curve.inc (see the warnings above it)"
