#!/usr/bin/env bash
# The release: tools/release.sh run in a fresh clone of the commit checked
# out, and each of its files checked as a user meets it: SHA256SUMS with
# the README's command; the zip's exact list of files, its texts with
# Windows' line ends, and its unpacked ostrafel.exe under Wine on the vase
# and on a compressed Blender export (the same includes, byte for byte, as
# the Debian package's program writes); the package with lintian (nothing
# to say: no error, no warning), without maintainer scripts, with its
# copyright and changelog; the source archive unpacked in a scratch folder
# and built and tested there with the README's commands.
#
# needs: git g++ cmake make googletest pkg-config libgtk-3-dev zlib1g-dev
# needs: dpkg-dev file lintian unzip g++-mingw-w64-x86-64-posix
# needs: binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
# A release is made from a commit: the unpacked source archive has none.
if [ "$(git -C "$ostrafel_root" rev-parse --show-toplevel 2> /dev/null)" != "$(cd "$ostrafel_root" && pwd -P)" ] ||
  ! git -C "$ostrafel_root" rev-parse --verify -q HEAD > /dev/null; then
  skip "the release: $ostrafel_root is not a git clone with a commit (an unpacked source archive?), and tools/release.sh makes the release from one"
  stage_end
fi
version=$(project_version)
zip=ostrafel-$version-windows-x86_64.zip
deb=ostrafel_${version}_$(dpkg --print-architecture).deb
tarball=ostrafel-$version.tar.gz
# The logs of tools/release.sh beside the stage's, and the builds on every
# processor, as the README's commands may use them.
export OSTRAFEL_LOGS=$ostrafel_logs
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  timeout 20 /usr/lib/wine/wineserver -k > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# readme_block MARK: the lines of the README's command block after the
# comment line that holds MARK, without their indent.
readme_block() {
  awk -v mark="$1" 'found && /^    / { print substr($0, 5); started = 1; next }
    found && started { exit }
    index($0, mark) && /^<!-- not run: / { found = 1 }' "$ostrafel_root/README.md"
}

# What is committed, as a fresh clone has it.
step "a fresh clone of $(git rev-parse --short HEAD)" git clone -q --no-hardlinks "$ostrafel_root" "$work/clone"
git -C "$work/clone" checkout -q "$(git rev-parse HEAD)"
step "tools/release.sh in it" bash "$work/clone/tools/release.sh"
dist=$work/clone/dist
check "dist/ holds the four files" \
  test "$(ls "$dist" | sort)" = "$(printf '%s\n' SHA256SUMS "$deb" "$tarball" "$zip" | sort)"
check "SHA256SUMS names each of the other three once" \
  test "$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort)" = "$(printf '%s\n' "$deb" "$tarball" "$zip" | sort)"
sums=$(readme_block "87-release.sh runs it in dist/")
check "the README's check of SHA256SUMS passes in dist/ (${sums:-no command found})" \
  sh -c "test -n '$sums' && cd '$dist' && $sums > /dev/null"
cp "$dist/$zip" "$work/tampered.zip"
printf 'x' >> "$dist/$zip"
check "and fails on a changed file" sh -c "! (cd '$dist' && $sums) > /dev/null 2>&1"
mv "$work/tampered.zip" "$dist/$zip"

echo "-- the Windows zip"
top=ostrafel-$version-windows-x86_64
check "the zip holds exactly the program and its copy for POV-Ray 3.7, the Blender add-on, README.txt, LICENSE.txt and the example" \
  test "$(unzip -Z1 "$dist/$zip" | sort)" = "$(printf "$top/%s\n" ostrafel.exe ostrafel-povray37.exe ostrafel_blender.zip README.txt \
    LICENSE.txt examples/ examples/vase.x3d examples/preview.pov | sort)"
unzip -q "$dist/$zip" -d "$work/zip"
unpacked=$work/zip/$top
crlf_only() { [ "$(grep -c $'\r$' "$1")" = "$(wc -l < "$1")" ] && [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ]; }
check "README.txt ends every line in CR LF" crlf_only "$unpacked/README.txt"
check "it names the version, the dropping of files and --povray 3.7" \
  sh -c "grep -q 'Ostrafel $version for Windows' \"\$1\" && grep -qi 'drop' \"\$1\" &&
    grep -q -- '--povray 3.7' \"\$1\" && grep -q '^Use ostrafel-povray37.exe alike for POV-Ray 3.7' \"\$1\"" _ "$unpacked/README.txt"
check "LICENSE.txt is LICENSE with CR LF ends" cmp -s "$unpacked/LICENSE.txt" <(sed 's/$/\r/' LICENSE)
for file in vase.x3d preview.pov; do
  check "examples/$file is the project's, byte for byte" cmp -s "$unpacked/examples/$file" "examples/$file"
done
check "ostrafel-povray37.exe is ostrafel.exe, byte for byte" cmp -s "$unpacked/ostrafel-povray37.exe" "$unpacked/ostrafel.exe"
# The Blender add-on beside ostrafel.exe: the add-on's files of the commit,
# byte for byte (its zip entries carry the times when the build read them).
addon_files=$(git ls-tree -r --name-only HEAD blender_addon/ostrafel_export | sed 's#^blender_addon/##' | sort)
check "the Blender add-on beside ostrafel.exe holds the add-on's files" \
  test "$(unzip -Z1 "$unpacked/ostrafel_blender.zip" | sort)" = "$addon_files"
for file in $addon_files; do
  check "its $file is the commit's, byte for byte" \
    cmp -s <(unzip -p "$unpacked/ostrafel_blender.zip" "$file") <(git show "HEAD:blender_addon/$file")
done
x86_64-w64-mingw32-objdump -p "$unpacked/ostrafel.exe" > "$work/headers"
check "ostrafel.exe is a GUI program that needs only the DLLs of Windows itself" \
  sh -c "grep -q 'Subsystem.*(Windows GUI)' '$work/headers' && ! grep 'DLL Name' '$work/headers' |
    grep -iv -E ' (kernel32|user32|comctl32|comdlg32|ole32|shell32|msvcrt)\.dll$'"

# The Linux program that the Windows one is compared with: the package's.
dpkg-deb -x "$dist/$deb" "$work/deb"
linux=$work/deb/usr/bin/ostrafel
check "the package's program prints version $version and the licence" \
  test "$("$linux" --version | sed -n '1p;3p')" = "ostrafel $version
License MIT: <https://opensource.org/licenses/MIT>"

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
unset DISPLAY
wine() { local seconds=$1; shift; timeout "$seconds" /usr/lib/wine/wine64 "$@" < /dev/null; }
new_prefix() {
  wine 120 wineboot -i
  timeout 60 /usr/lib/wine/wineserver -w
  timeout 10 /usr/lib/wine/wineserver -p < /dev/null
  wine 60 wineboot
}
step "a Wine prefix" new_prefix
mkdir -p "$work/linux" "$work/compressed"
cp examples/vase.x3d "$work/linux/"
cp testing/blender/exports/compress.x3d "$work/compressed/compress.x3d"
cp testing/blender/exports/compress.x3d "$work/linux/compress.x3d"
check "the compressed export is gzip data" test "$(head -c 2 "$work/compressed/compress.x3d" | od -An -tx1 | tr -d ' ')" = 1f8b
"$linux" "$work/linux/vase.x3d" "$work/linux/compress.x3d" > /dev/null 2>&1 || true
# The unpacked program on the example beside it, as a user would run it.
code=0
(cd "$unpacked" && wine 120 ./ostrafel.exe 'examples\vase.x3d' > "$work/vase.out" 2> "$work/vase.err") || code=$?
check "the unpacked ostrafel.exe converts examples\\vase.x3d (exit $code)" test "$code" = 0
tr -d '\r' < "$work/vase.out" > "$work/vase.summary"
check "its summary names vase.inc and the 40 points" \
  test "$(head -c 16 "$work/vase.summary")" = "vase.inc created" -a "$(sed -n 2p "$work/vase.summary")" = "40  points"
check "vase.inc is the Linux program's, byte for byte" cmp -s "$unpacked/examples/vase.inc" "$work/linux/vase.inc"
# Its copy for POV-Ray 3.7 writes the include of --povray 3.7.
mkdir -p "$work/linux37"
cp examples/vase.x3d "$work/linux37/"
"$linux" --povray 3.7 "$work/linux37/vase.x3d" > /dev/null 2>&1 || true
code=0
(cd "$unpacked" && wine 120 ./ostrafel-povray37.exe 'examples\vase.x3d' > /dev/null 2>&1) || code=$?
check "the unpacked ostrafel-povray37.exe writes the include of --povray 3.7 (exit $code)" \
  sh -c "test $code = 0 && cmp -s '$unpacked/examples/vase.inc' '$work/linux37/vase.inc'"
code=0
wine 120 "$unpacked/ostrafel.exe" 'Z:'"${work//\//\\}"'\compressed\compress.x3d' > "$work/compress.out" 2>&1 || code=$?
check "it converts the compressed export (exit $code)" test "$code" = 0
check "into the points the export holds ($(points_of "$work/linux/compress.inc" || true))" \
  test "$(points_of "$work/compressed/compress.inc" 2> /dev/null)" -gt 0
check "the same include as the Linux program's, byte for byte" \
  cmp -s "$work/compressed/compress.inc" "$work/linux/compress.inc"

echo "-- the Debian package"
chmod 755 "$work/clone" "$dist"
chmod 644 "$dist/$deb"
# lintian as a user: as root it prints a notice of its own.
lintian_as=()
[ "$(id -u)" != 0 ] || lintian_as=(runuser -u nobody --)
code=0
(cd "$work" && "${lintian_as[@]}" lintian --tag-display-limit 0 "$dist/$deb") > "$work/lintian.txt" 2>&1 || code=$?
check "lintian has nothing to say of $deb (exit $code)" test "$code" = 0 -a ! -s "$work/lintian.txt"
sed 's/^/  | /' "$work/lintian.txt"
dpkg-deb -e "$dist/$deb" "$work/control"
check "no maintainer scripts" test -z "$(ls "$work/control" | grep -E '^(pre|post)(inst|rm)$')"
maintainer=$(sed -n 's/^OSTRAFEL_PACKAGE_MAINTAINER:STRING=//p' "$work/clone/build-dist/linux/CMakeCache.txt")
check "its maintainer is the one CMake names ($maintainer)" \
  test -n "$maintainer" -a "$(dpkg-deb -f "$dist/$deb" Maintainer)" = "$maintainer"
doc=$work/deb/usr/share/doc/ostrafel
check "its copyright file holds the copyright line of LICENSE and the licence" \
  sh -c "grep -qxF 'Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)' '$doc/copyright' &&
    grep -qxF ' Permission is hereby granted, free of charge, to any person obtaining a copy' '$doc/copyright'"
check "its changelog's newest entry is $version, CHANGELOG.md's newest" \
  sh -c "zcat '$doc/changelog.gz' | head -n 1 | grep -qx 'ostrafel ($version) unstable; urgency=medium' &&
    grep -m 1 '^## ' CHANGELOG.md | grep -q '^## $version '"
check "it has as many entries as CHANGELOG.md" \
  test "$(zcat "$doc/changelog.gz" | grep -c '^ostrafel (')" = "$(grep -c '^## [0-9]' CHANGELOG.md)"

echo "-- the source archive"
mkdir -p "$work/source"
cp "$dist/$tarball" "$work/source/"
# The tests read the real X3D files at ../shared beside the project.
if need_corpus "the source archive's tests on the corpus"; then
  ln -s "$(dirname "$(corpus_dir)")" "$work/source/shared"
fi
commands=$(readme_block "87-release.sh runs it there")
check "the README's commands end with \"ctest --test-dir build -L unit\"" \
  test "$(printf '%s\n' "$commands" | tail -n 1)" = "ctest --test-dir build -L unit"
check "the archive holds what HEAD holds" \
  test "$(tar -tzf "$dist/$tarball" | sed -n "s#^ostrafel-$version/##p" | grep -v '/$' | sed '/^$/d' | sort)" = \
    "$(git ls-tree -r --name-only HEAD | sort)"
step "the README's commands for the source archive, but the ctest" \
  bash -e -o pipefail -c "cd '$work/source' && $(printf '%s\n' "$commands" | sed '$d')"
ctest_run "$work/source/ostrafel-$version/build" -L unit
stage_end
