#!/usr/bin/env bash
# Inputs at the edges (empty, zero bytes, a 200 MB line, 100 000 Transform
# lines, UTF-8 with a byte-order mark, CR-only line ends) through the
# program as a process; prints the peak memory of each run.
set -eu
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh g++ cmake make time
cmake -S . -B build-edge -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF >/dev/null
cmake --build build-edge -j"$(nproc)" --target ostrafel >/dev/null
bash run/edge_inputs_test.sh build-edge/run/ostrafel
