#!/bin/sh
# Makes the Debian package of the build, unpacks it into a scratch root
# (dpkg -x) and runs the programs from there: the version, and a thumbnail
# of a photo.
# usage: deb_package_test.sh BUILD_DIR PHOTO
# Exit status 77 (skipped) when cpack, dpkg or dpkg-shlibdeps is missing.
set -u
build=$1
photo=$2

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package made"; exit 1; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

dpkg-deb --field "$deb" Package | grep -qx lumora || fail "package name"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libturbojpeg0 liblcms2-2; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done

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

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") installs and runs"
