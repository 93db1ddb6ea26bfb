#!/usr/bin/env bash
# Inputs at the edges (empty, zero bytes, a 200 MB line, 100 000 Transform
# lines, UTF-8 with a byte-order mark, CR-only line ends) through the
# program as a process (run/edge_inputs_test.sh, CTest label "edge");
# prints the peak memory of each run.
#
# needs: time
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
release_build
ctest_run "$release_dir" -L edge
stage_end
