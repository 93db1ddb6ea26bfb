#!/usr/bin/env bash
# The unit and process tests once more, everything built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/, Debug).
#
# needs: g++ cmake make googletest zlib1g-dev libexpat1-dev
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
step "configure the sanitizer build (build-sanitize/)" \
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DOSTRAFEL_TESTS=ON \
  -DOSTRAFEL_WERROR=ON -DOSTRAFEL_SANITIZE=ON
step "build it" cmake --build build-sanitize -j"$(nproc)"
ctest_run build-sanitize -L 'unit|process'
stage_end
