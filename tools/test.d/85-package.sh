#!/usr/bin/env bash
# The Debian package (cpack -G DEB from the Release build): what it holds
# (the Blender add-on's zip among it), lintian's findings (printed, for
# reading), the refusal to make one without dpkg-shlibdeps, the manual page
# without warnings under man, and as root an install with apt-get, the
# installed program's version, and the removal (otherwise a skip that says
# so).
#
# needs: dpkg-dev lintian man-db file
set -eu
source "$(dirname "$0")/../lib.sh"
cd "$ostrafel_root"
install_packages $(stage_packages "$0")
release_build
version=$(project_version)

rm -f "$release_dir"/ostrafel_*.deb
step "make the package (cpack -G DEB)" sh -c "cd '$release_dir' && cpack -G DEB"
deb=$(ls "$release_dir"/ostrafel_"$version"_*.deb 2> /dev/null | head -n 1)
check "the package is ostrafel_${version}_ARCH.deb" test -n "$deb"
[ -n "$deb" ] || stage_end

dpkg-deb -c "$deb" | awk '{ print $NF }' > "$ostrafel_logs/package-files.txt"
for file in ./usr/bin/ostrafel ./usr/share/man/man1/ostrafel.1.gz ./usr/share/applications/ostrafel.desktop \
  ./usr/share/doc/ostrafel/examples/vase.x3d ./usr/share/doc/ostrafel/examples/preview.pov \
  ./usr/share/ostrafel/blender/ostrafel_blender.zip; do
  check "the package holds $file" grep -qxF "$file" "$ostrafel_logs/package-files.txt"
done
check "its Blender add-on is the build's zip, byte for byte" \
  cmp -s <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/ostrafel/blender/ostrafel_blender.zip) \
  "$release_dir/blender/ostrafel_blender.zip"
if [ -f "$release_dir/lib/ostrafel/libostrafel_gtk.so" ]; then
  check "the package holds the GTK dialogs' module" \
    grep -qxF ./usr/lib/ostrafel/libostrafel_gtk.so "$ostrafel_logs/package-files.txt"
fi
check "it depends on GTK 3's library" grep -q 'libgtk-3-0' <(dpkg-deb -f "$deb" Depends)
check "its version is $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"

# Without dpkg-shlibdeps (here: not on the PATH) cpack refuses, rather than
# write a package without Depends.
no_tools=$(mktemp -d)
cpack_code=0
(cd "$release_dir" && env PATH="$no_tools" "$(command -v cpack)" -G DEB) > "$ostrafel_logs/cpack-no-shlibdeps.txt" 2>&1 ||
  cpack_code=$?
rmdir "$no_tools"
check "without dpkg-shlibdeps cpack fails (exit $cpack_code)" test "$cpack_code" != 0
check "and says that dpkg-shlibdeps is missing" grep -q 'dpkg-shlibdeps is not installed' "$ostrafel_logs/cpack-no-shlibdeps.txt"

man --warnings -l "$release_dir/ostrafel.1" > "$ostrafel_logs/man.txt" 2> "$ostrafel_logs/man-warnings.txt" || true
check "the manual page renders" test -s "$ostrafel_logs/man.txt"
check "without warnings under man --warnings" test ! -s "$ostrafel_logs/man-warnings.txt"
[ -s "$ostrafel_logs/man-warnings.txt" ] && sed 's/^/  | /' "$ostrafel_logs/man-warnings.txt"

echo "-- lintian's findings (for reading; they fail nothing):"
lintian --tag-display-limit 0 "$deb" > "$ostrafel_logs/lintian.txt" 2>&1 || true
sed 's/^/  /' "$ostrafel_logs/lintian.txt"
echo "  ($(grep -c '^E:' "$ostrafel_logs/lintian.txt" || true) errors, $(grep -c '^W:' "$ostrafel_logs/lintian.txt" || true) warnings)"

if [ "$(id -u)" != 0 ]; then
  skip "installing the package with apt-get: not root"
elif dpkg-query -W -f='${Status}' ostrafel 2> /dev/null | grep -q 'install ok installed'; then
  skip "installing the package with apt-get: a package ostrafel is installed already, left as it is"
else
  step "apt-get install $(basename "$deb")" apt-get install -y -o DPkg::Lock::Timeout=600 "$deb"
  check "the installed program prints \"ostrafel $version\"" test "$(/usr/bin/ostrafel --version | head -n 1)" = "ostrafel $version"
  check "man finds its page" test "$(man -w ostrafel)" = /usr/share/man/man1/ostrafel.1.gz
  check "the desktop entry is installed" test -f /usr/share/applications/ostrafel.desktop
  check "the Blender add-on is installed where the README says" test -f /usr/share/ostrafel/blender/ostrafel_blender.zip
  if [ -f /usr/lib/ostrafel/libostrafel_gtk.so ]; then
    run_test_script "the installed program loads its GTK module for the dialog run only" \
      dialogs/gtk_module_test.sh /usr/bin/ostrafel /usr/lib/ostrafel/libostrafel_gtk.so
  fi
  step "apt-get purge ostrafel" apt-get purge -y -o DPkg::Lock::Timeout=600 ostrafel
  check "and it is gone again" test ! -e /usr/bin/ostrafel
fi
stage_end
