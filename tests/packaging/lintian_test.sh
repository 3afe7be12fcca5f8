#!/bin/sh
# Makes the Debian package of the build and checks it as the archive's
# tools would: lintian with no error or warning, the AppStream metainfo and
# the desktop entry valid, the changelog's newest entry naming the
# package's version, and manual pages free of raw control bytes.
# usage: lintian_test.sh BUILD_DIR
# Exit status 77 (skipped) when a tool the checks need is missing.
set -u
build=$1

. "$(dirname "$0")/make_package.sh"
make_package "$build" lintian appstreamcli desktop-file-validate

# Information tags are shown for whoever reads the log; errors and
# warnings fail.
lintian --display-info "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
status=$?
cat "$work/lintian.txt"
if grep -q '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian reports errors or warnings"
elif [ "$status" -ne 0 ]; then
  cat "$work/lintian.err"
  fail "lintian ended with status $status"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"

metainfo="$root/usr/share/metainfo/org.lumora.Lumora.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
else
  fail "usr/share/metainfo/org.lumora.Lumora.metainfo.xml missing"
fi
desktop="$root/usr/share/applications/lumora.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
else
  fail "usr/share/applications/lumora.desktop missing"
fi

# The changelog names the version the package carries.
version=$(dpkg-deb --field "$deb" Version)
changelog="$root/usr/share/doc/lumora/changelog.Debian.gz"
if [ -f "$changelog" ]; then
  newest=$(gzip -dc "$changelog" | sed -n '1s/^lumora (\([^)]*\)).*/\1/p')
  [ "$newest" = "$version" ] || fail "changelog's newest entry is '$newest', the package is $version"
else
  fail "usr/share/doc/lumora/changelog.Debian.gz missing"
fi

# A form feed or other control byte in a page shows as garbage in man.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  if gzip -dc "$page" | tr -d '\t\n' | LC_ALL=C grep -q '[[:cntrl:]]'; then
    fail "$(basename "$page") holds raw control bytes"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "lintian, appstreamcli and desktop-file-validate pass on $(basename "$deb")"
