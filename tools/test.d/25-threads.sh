#!/usr/bin/env bash
# The unit tests once more, everything built with ThreadSanitizer
# (build-threads/): the scan in parts and the work pool share memory
# between threads.
#
# needs: g++ cmake make googletest zlib1g-dev libexpat1-dev
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
step "configure the ThreadSanitizer build (build-threads/)" \
  cmake -S . -B build-threads -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAFEL_TESTS=ON \
  -DOSTRAFEL_WERROR=ON -DOSTRAFEL_SANITIZE_THREADS=ON
step "build it" cmake --build build-threads -j"$(nproc)"
ctest_run build-threads -L unit
stage_end
