#!/usr/bin/env bash
# Loads every warned and unwarned case into POV-Ray 3.7 (Debian's povray) and
# POV-Ray 3.8 (beside the repository, ../shared/tools/povray-3.8): POV-Ray
# must refuse exactly the includes that a warning said it would refuse.
# A POV-Ray that is missing or cannot run here is a skip that ctest reports.
set -eu
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh g++ cmake make googletest zlib1g-dev povray povray-includes \
  libboost-thread1.74.0 libtiff6 libjpeg62-turbo libpng16-16 libwebp7
cmake -S . -B build-povray-warnings -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-povray-warnings -j"$(nproc)" --target ostrafel > /dev/null
ctest --test-dir build-povray-warnings -L povray --no-tests=error --output-on-failure
