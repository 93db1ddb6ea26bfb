#!/usr/bin/env bash
# Loads the include files that ostrafel writes into the real POV-Ray: the
# bundled examples, generated curves and the corpus beside the project
# (include_writer/povray_acceptance_test.sh, CTest label "povray").
#
# needs: povray povray-includes
# needs: libboost-thread1.74.0 libtiff6 libjpeg62-turbo libpng16-16 libwebp7
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
release_build
ctest_run "$release_dir" -L povray
stage_end
