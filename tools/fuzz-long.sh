#!/usr/bin/env bash
# A longer fuzz run than CI's, for developers: each target for SECONDS
# (default 1800), going on from the inputs that earlier long runs found
# (build-fuzz/long/). Run it in the background; findings land in
# build-fuzz/findings/ and are replayed with `build-fuzz/fuzz/TARGET FILE`.
#
# usage: tools/fuzz-long.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
# Long runs search longer inputs too.
OSTRAFEL_FUZZ_MAX_LEN=${OSTRAFEL_FUZZ_MAX_LEN:-0} exec bash tools/fuzz.sh "${1:-1800}" build-fuzz/long
