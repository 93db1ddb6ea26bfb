#!/usr/bin/env bash
# Every unit-test program under Valgrind's memcheck, in a plain build
# without sanitizers (build-valgrind/): any memory error or definite or
# indirect leak fails it. The process tests then run with the program
# itself under memcheck.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
bash tools/install-deps.sh g++ cmake make googletest valgrind
memcheck=(valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --quiet)

# CTest puts the emulator before each test program that is a target.
cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(IFS=';'; echo "${memcheck[*]}")" >/dev/null
cmake --build build-valgrind -j"$(nproc)"
ctest --test-dir build-valgrind --output-on-failure -j"$(nproc)" -E '_process_test|_e2e_test'

# The process tests, each run of the program under memcheck. A memcheck
# finding gives exit status 99, which no check accepts. The wrapper and a
# copy of the program sit where any user may run them.
wrap=$(mktemp -d)
trap 'rm -rf "$wrap"' EXIT
chmod 755 "$wrap"
cp build-valgrind/run/ostrafel "$wrap/ostrafel.bin"
printf '#!/bin/sh\nexec %s %s "$@"\n' "${memcheck[*]}" "$wrap/ostrafel.bin" > "$wrap/ostrafel"
chmod 755 "$wrap/ostrafel" "$wrap/ostrafel.bin"
bash run/ostrafel_process_test.sh "$wrap/ostrafel"
bash run/fault_process_test.sh "$wrap/ostrafel"
