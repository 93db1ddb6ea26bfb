#!/usr/bin/env bash
# Installs what is missing, builds ostrafel in build/ (the Release build of
# the README's "Installing on Linux") and converts the bundled examples: the
# vase twice, for POV-Ray 3.8 (the default) and for POV-Ray 3.7 (Debian's
# povray and the Windows release), and the two-point curve, which shows a
# warning.
set -eu
source "$(dirname "$0")/lib.sh"
cd "$ostrafel_root"
install_packages g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev
step "configure build/ (Release)" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
step "build ostrafel" cmake --build build -j"$(nproc)" --target ostrafel
# The include for 3.7 first, under its own name; the summary is the same.
build/run/ostrafel --povray 3.7 examples/vase.x3d > /dev/null
mv examples/vase.inc examples/vase-3.7.inc
echo "build/run/ostrafel examples/vase.x3d:"
build/run/ostrafel examples/vase.x3d
echo "-> examples/vase.inc, for POV-Ray 3.8 (the default)"
echo "-> examples/vase-3.7.inc, for POV-Ray 3.7 (Debian's povray, the Windows release):"
echo "   build/run/ostrafel --povray 3.7 examples/vase.x3d, renamed; the same shapes"
echo
echo "build/run/ostrafel examples/curve.x3d:"
build/run/ostrafel examples/curve.x3d
echo "-> examples/curve.inc (see the warnings above it)"
