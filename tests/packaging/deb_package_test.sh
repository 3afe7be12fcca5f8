#!/bin/sh
# Makes the Debian package of the build, unpacks it into a scratch root
# (dpkg -x) and runs the programs from there: the version, a thumbnail of a
# photo, and a PNG written through the general codec module, which must be
# the package's own private one, and a HEIF photo read through the HEIF
# module.
# usage: deb_package_test.sh BUILD_DIR PHOTO HEIF_PHOTO
# Exit status 77 (skipped) when cpack, dpkg or dpkg-shlibdeps is missing.
set -u
build=$1
photo=$2
heif_photo=$3

. "$(dirname "$0")/make_package.sh"
make_package "$build" dpkg dpkg-architecture

dpkg-deb --field "$deb" Package | grep -qx lumora || fail "package name"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libturbojpeg0 liblcms2-2 libheif1 libraw20; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
# The program works without xdg-open (the file manager commands say it is
# missing), so it is only recommended.
echo "$depends" | grep -q xdg-utils && fail "Depends holds xdg-utils: $depends"
dpkg-deb --field "$deb" Recommends | grep -q xdg-utils || fail "Recommends lacks xdg-utils"

root="$work/root"
dpkg -x "$deb" "$root"
cli="$root/usr/bin/lumora-cli"
[ -x "$cli" ] || { echo "FAIL: usr/bin/lumora-cli missing"; exit 1; }
[ -x "$root/usr/bin/lumora" ] || fail "usr/bin/lumora missing"
[ -f "$root/usr/share/applications/lumora.desktop" ] || fail "desktop entry missing"
"$cli" --version | grep -q '^lumora-cli ' || fail "lumora-cli --version from the package"
"$cli" thumb "$photo" --cell 80x60 -o "$work/thumb.bmp" >"$work/thumb.json" 2>&1 ||
  fail "lumora-cli thumb from the package: $(cat "$work/thumb.json")"
[ -s "$work/thumb.bmp" ] || fail "no thumbnail written"

# Nothing but the programs in usr/bin; the module among the private
# libraries, opened from there (the build tree's copy would also serve, so
# the loader's log tells which one was opened).
module="$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/lumora/liblumora_magick.so"
extra=$(ls "$root/usr/bin" | grep -v -x -e lumora -e lumora-cli)
[ -z "$extra" ] || fail "usr/bin holds more than the programs: $extra"
if [ -f "$module" ]; then
  # A 2 x 2 24-bit BMP, rows padded to 8 bytes.
  printf 'BM\106\000\000\000\000\000\000\000\066\000\000\000\050\000\000\000\002\000\000\000\002\000\000\000\001\000\030\000\000\000\000\000\020\000\000\000\023\013\000\000\023\013\000\000\000\000\000\000\000\000\000\000' >"$work/dot.bmp"
  printf '\377\000\000\000\377\000\000\000\000\000\377\377\377\377\000\000' >>"$work/dot.bmp"
  LD_DEBUG=files "$cli" filter "$work/dot.bmp" -o "$work/dot.png" --no-filter 2>"$work/loaded.txt" >/dev/null ||
    fail "lumora-cli from the package could not write a PNG"
  grep -q "file=$module " "$work/loaded.txt" || fail "lumora-cli from the package did not open $module"
  [ -s "$work/dot.png" ] || fail "no PNG written"
else
  fail "${module#"$root"} missing"
fi
for reader in heif raw; do
  [ -f "${module%/*}/liblumora_$reader.so" ] || fail "${module%/*}/liblumora_$reader.so missing"
done
LD_DEBUG=files "$cli" thumb "$heif_photo" --cell 32x24 -o "$work/heif.bmp" 2>"$work/loaded.txt" >/dev/null ||
  fail "lumora-cli from the package could not read a HEIF photo"
grep -q "file=${module%/*}/liblumora_heif.so " "$work/loaded.txt" ||
  fail "lumora-cli from the package did not open its HEIF module"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") installs and runs"
