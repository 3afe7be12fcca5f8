# Sourced by the package tests: the tool check, the package made from the
# build into a scratch folder, and the failure count.
# After `make_package BUILD_DIR TOOL...`: $work (removed on exit), $deb,
# and fail MESSAGE, which counts into $failures.
# Exit status 77 (skipped) when one of the tools is missing.

make_package() {
  build=$1
  shift
  for tool in cpack dpkg-deb dpkg-shlibdeps "$@"; do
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
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
