#!/usr/bin/env bash
# The Release build that users make, with its tests and with warnings as
# errors (build-release/, made once per run: later stages use its program),
# and its unit and process tests.
#
# needs: g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev acl libexpat1-dev
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
release_build
release_needs_gtk || true
ctest_run "$release_dir" -L 'unit|process'
stage_end
