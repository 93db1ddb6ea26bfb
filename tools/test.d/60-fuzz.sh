#!/usr/bin/env bash
# Runs each fuzz target for a bounded time (a minute by default,
# OSTRAFEL_FUZZ_SECONDS otherwise) and fails on any finding.
set -eu
cd "$(dirname "$0")/../.."
bash tools/fuzz.sh "${OSTRAFEL_FUZZ_SECONDS:-60}"
