#!/usr/bin/env bash
# Every unit-test program under Valgrind's memcheck, in a plain build
# without sanitizers (build-valgrind/): any memory error or definite or
# indirect leak fails it. The process tests then run with the program
# itself under memcheck.
#
# needs: g++ cmake make googletest zlib1g-dev libexpat1-dev valgrind
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
memcheck=(valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --quiet)

# CTest puts the emulator before each test program that is a target.
step "configure the Valgrind build (build-valgrind/)" \
  cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAFEL_TESTS=ON \
  -DOSTRAFEL_WERROR=ON "-DCMAKE_CROSSCOMPILING_EMULATOR=$(IFS=';'; echo "${memcheck[*]}")"
step "build it" cmake --build build-valgrind -j"$(nproc)"
ctest_run build-valgrind -L unit

# The process tests, each run of the program under memcheck. A memcheck
# finding gives exit status 99, which no check accepts. The wrapper and a
# copy of the program sit where any user may run them.
wrap=$(mktemp -d)
trap 'rm -rf "$wrap"' EXIT
chmod 755 "$wrap"
cp build-valgrind/run/ostrafel "$wrap/ostrafel.bin"
printf '#!/bin/sh\nexec %s %s "$@"\n' "${memcheck[*]}" "$wrap/ostrafel.bin" > "$wrap/ostrafel"
chmod 755 "$wrap/ostrafel" "$wrap/ostrafel.bin"
run_test_script "ostrafel_process_test under memcheck" run/ostrafel_process_test.sh "$wrap/ostrafel"
run_test_script "fault_process_test under memcheck" run/fault_process_test.sh "$wrap/ostrafel"
stage_end
