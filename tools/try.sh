#!/usr/bin/env bash
# Installs what is missing, builds ostrafel and converts the bundled examples:
# the vase loads everywhere, the two-point curve shows a warning.
set -eu
cd "$(dirname "$0")/.."
bash tools/install-deps.sh g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target ostrafel >/dev/null
build/run/ostrafel examples/vase.x3d
echo "-> examples/vase.inc"
echo
build/run/ostrafel examples/curve.x3d
echo "-> examples/curve.inc (see the warnings above it)"
