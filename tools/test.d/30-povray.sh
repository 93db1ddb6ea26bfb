#!/usr/bin/env bash
# Loads the include files that ostrafel writes into the real POV-Ray: the
# bundled examples, generated curves and the corpus beside the repository.
set -eu
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh g++ cmake make povray povray-includes
cmake -S . -B build-povray -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF > /dev/null
cmake --build build-povray -j"$(nproc)" --target ostrafel > /dev/null
bash include_writer/povray_acceptance_test.sh build-povray/run/ostrafel "$(dirname "$PWD")/shared/corpus"
