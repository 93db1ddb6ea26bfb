#!/usr/bin/env bash
# Makes the files of a release into dist/, from the commit checked out
# (HEAD), installing what is missing:
#
#   ostrafel-VERSION.tar.gz              the source archive
#   ostrafel_VERSION_amd64.deb           the Debian package (amd64 on a PC)
#   ostrafel-VERSION-windows-x86_64.zip  the Windows program, cross-built
#                                        with mingw-w64, with its README,
#                                        the licence and the vase example
#   SHA256SUMS                           the SHA-256 sum of each
#
# Both programs are built from the unpacked source archive (in build-dist/),
# so they hold exactly what the archive holds; changes that are not
# committed are in none of the files, and a warning says so. dist/ and
# build-dist/ are made anew each time.
#
# usage: bash tools/release.sh
set -eu
source "$(dirname "$0")/lib.sh"
cd "$ostrafel_root"

if ! git rev-parse --verify -q HEAD > /dev/null 2>&1; then
  echo "tools/release.sh: $ostrafel_root is not a git clone with a commit; the source archive is made from one" >&2
  exit 1
fi
install_packages git g++ cmake make pkg-config libgtk-3-dev zlib1g-dev dpkg-dev file \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "warning: changes that are not committed are left out of the release (it is made from $(git rev-parse --short HEAD))"
fi

version=$(project_version)
source_name=ostrafel-$version
deb=ostrafel_${version}_$(dpkg --print-architecture).deb
zip=ostrafel-$version-windows-x86_64.zip
work=$ostrafel_root/build-dist
dist=$ostrafel_root/dist
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"

# The committed files of HEAD under one folder; gzip -n keeps no time stamp
# of its own, so the same commit gives the same archive.
make_source_archive() {
  git archive --format=tar --prefix="$source_name/" HEAD | gzip -9n > "$dist/$source_name.tar.gz"
  tar -C "$work" -xzf "$dist/$source_name.tar.gz"
}
step "the source archive $source_name.tar.gz from $(git rev-parse --short HEAD)" make_source_archive
source_dir=$work/$source_name

# cache_has BUILD_DIR LINE: the build's CMake cache holds LINE (a regex).
cache_has() { grep -q "$2" "$1/CMakeCache.txt"; }

step "configure the Linux build (build-dist/linux)" \
  cmake -S "$source_dir" -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF
if ! cache_has "$work/linux" '^GTK3_FOUND:INTERNAL=1$'; then
  echo "tools/release.sh: the Linux build found no GTK 3 (libgtk-3-dev): the package would have no dialogs" >&2
  exit 1
fi
step "build it" cmake --build "$work/linux" -j"$jobs"
step "make the Debian package (cpack -G DEB)" sh -c "cd '$work/linux' && cpack -G DEB"
mv "$work/linux/$deb" "$dist/"

step "configure the Windows build (build-dist/windows)" \
  cmake -S "$source_dir" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DOSTRAFEL_TESTS=OFF
# Without zlib the program would not read compressed X3D files.
if ! cache_has "$work/windows" '^ZLIB_LIBRARY_RELEASE:FILEPATH=/'; then
  echo "tools/release.sh: the Windows build found no zlib (libz-mingw-w64-dev): it would not read compressed files" >&2
  exit 1
fi
step "build it" cmake --build "$work/windows" -j"$jobs" --target ostrafel blender_addon
step "make the zip (cpack -G ZIP)" sh -c "cd '$work/windows' && cpack -G ZIP"
mv "$work/windows/$zip" "$dist/"

(cd "$dist" && sha256sum "$zip" "$deb" "$source_name.tar.gz" > SHA256SUMS)
echo "the release $version in dist/:"
(cd "$dist" && ls -l "$zip" "$deb" "$source_name.tar.gz" SHA256SUMS | awk '{ printf "  %-40s %9d bytes\n", $NF, $5 }')
