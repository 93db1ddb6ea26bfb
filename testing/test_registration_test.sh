#!/usr/bin/env bash
# How a test program is registered with CTest (cmake/test_registration.cmake
# and testing/gtest_main.cc): a scratch CMake project registers the cases
# of the fixture program, alone and together, and CTest must report each
# set as the table says. A program with a failing case fails, whatever it
# skipped; one that passed cases and skipped others passes; one that only
# skipped is skipped; each names its skipped cases.
#
# usage: test_registration_test.sh REGISTRATION_FIXTURE
set -eu
source "$(dirname "$0")/../tools/lib.sh"
fixture=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch_dir

# NAME FILTER: the outcome that CTest must report (JUnit's status).
cases='passes      Fixture.Passes                run
skips       Fixture.Skips                 notrun
passes_skips Fixture.Passes:Fixture.Skips run
fails       Fixture.Fails                 fail
skips_fails Fixture.Skips:Fixture.Fails   fail
all         Fixture.*                     fail'

{
  echo 'cmake_minimum_required(VERSION 3.25)'
  echo 'project(registration NONE)'
  echo 'enable_testing()'
  echo "include(\"$ostrafel_root/cmake/test_registration.cmake\")"
  while read -r name filter _; do
    echo "ostrafel_add_test_program($name \"$fixture\" --gtest_filter=$filter)"
  done <<< "$cases"
} > "$dir/CMakeLists.txt"
cmake -S "$dir" -B "$dir/build" > "$dir/cmake.log" 2>&1 || { cat "$dir/cmake.log"; fail "the scratch project configures"; checks_end; }
# The fixture's skips are none of the run's: kept out of tools/test.sh's list.
unset OSTRAFEL_SKIP_LOG
ctest --test-dir "$dir/build" --output-junit "$dir/junit.xml" > "$dir/ctest.log" 2>&1 || true

while read -r name filter expected; do
  status=$(sed -n "s/.*<testcase name=\"$name\" .*status=\"\([a-z]*\)\".*/\1/p" "$dir/junit.xml")
  check "$filter registered as one test: CTest says \"$expected\" (\"$status\")" test "$status" = "$expected"
done <<< "$cases"
check "the skipped case is named with its reason" \
  grep -qx 'SKIP Fixture.Skips: skipped on purpose' <("$fixture" --gtest_filter=Fixture.Skips)
check "and so is one beside a case that passed" \
  grep -qx 'SKIP Fixture.Skips: skipped on purpose' <("$fixture" --gtest_filter=Fixture.Passes:Fixture.Skips)
checks_end
