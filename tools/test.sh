#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit and process
# tests, the same under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each stage of tools/test.d in turn.
set -eu
cd "$(dirname "$0")/.."
bash tools/install-deps.sh g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DOSTRAFEL_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

for stage in tools/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== $stage"
  bash "$stage"
done
echo "all tests passed"
