#!/bin/sh
# Installs the build into a fresh prefix and checks the tree a desktop
# relies on: both programs, the menu entry, the icon sizes, the session
# file type, the manual pages, the user guide and the package's private
# codec modules.
# usage: install_tree_test.sh CMAKE BUILD_DIR
# Exit status 77 (skipped) when a tool the checks need is missing.
set -u
cmake=$1
build=$2

for tool in desktop-file-validate update-mime-database man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT INT TERM
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"
  rm -f "$prefix.log"
  echo "FAIL: cmake --install"
  exit 1
fi
rm -f "$prefix.log"

for program in lumora lumora-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done
"$prefix/bin/lumora" --version | grep -q '^lumora ' || fail "installed lumora --version"
"$prefix/bin/lumora-cli" --help | grep -q '^usage: lumora-cli' || fail "installed lumora-cli --help"

# The general codec module is a private library in <libdir>/lumora/, and
# the installed command opens it from there for a file that needs it (a BMP
# written as a PNG), while JPEG work needs none of it.
module=$(find "$prefix"/lib* -path '*/lumora/liblumora_magick.so' 2>/dev/null | head -n 1)
[ ! -e "$prefix/bin/liblumora_magick.so" ] || fail "the module is installed among the programs"
if [ -n "$module" ]; then
  # A 2 x 2 24-bit BMP, rows padded to 8 bytes.
  printf 'BM\106\000\000\000\000\000\000\000\066\000\000\000\050\000\000\000\002\000\000\000\002\000\000\000\001\000\030\000\000\000\000\000\020\000\000\000\023\013\000\000\023\013\000\000\000\000\000\000\000\000\000\000' >"$prefix/dot.bmp"
  printf '\377\000\000\000\377\000\000\000\000\000\377\377\377\377\000\000' >>"$prefix/dot.bmp"
  LD_DEBUG=files "$prefix/bin/lumora-cli" filter "$prefix/dot.bmp" -o "$prefix/dot.png" --no-filter 2>"$prefix/loaded.txt" >/dev/null \
    || fail "installed lumora-cli could not write a PNG"
  grep -q "file=$module " "$prefix/loaded.txt" || fail "installed lumora-cli did not open the module beside it"
  rm -f "$prefix/dot.bmp" "$prefix/dot.png" "$prefix/loaded.txt"
  for reader in heif raw; do
    [ -f "${module%/*}/liblumora_$reader.so" ] || fail "lib/.../lumora/liblumora_$reader.so is missing"
  done
else
  fail "lib/.../lumora/liblumora_magick.so is missing"
fi

desktop="$prefix/share/applications/lumora.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  grep -qx 'Exec=lumora %f' "$desktop" || fail "desktop entry does not start lumora"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = lumora ] || fail "desktop entry names icon '$icon'"
else
  fail "share/applications/lumora.desktop is missing"
fi

for size in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/lumora.png"
  if [ -f "$png" ]; then
    # The PNG header's IHDR holds width and height as 32-bit big-endian.
    dims=$(od --endian=big -An -tu4 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    expected="$size $size"
    [ "$dims" = "$expected" ] || fail "$png is not ${size}x${size} (IHDR: $dims)"
  else
    fail "icon ${size}x${size} is missing"
  fi
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumora.svg" ] || fail "scalable icon is missing"

# The session file type, as the MIME database builds it from the package.
if update-mime-database "$prefix/share/mime" 2>"$prefix/mime.err"; then
  [ -f "$prefix/share/mime/application/x-lumora-session.xml" ] || fail "x-lumora-session is not in the MIME database"
  grep -q 'application/x-lumora-session:\*\.ses' "$prefix/share/mime/globs" || fail "*.ses does not map to the session type"
else
  cat "$prefix/mime.err"
  fail "update-mime-database"
fi

for page in lumora lumora-cli; do
  manpage="$prefix/share/man/man1/$page.1.gz"
  if [ -f "$manpage" ]; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manpage" 2>/dev/null | grep -q "^NAME" || fail "$page.1 does not render"
  else
    fail "share/man/man1/$page.1.gz is missing"
  fi
done

[ -f "$prefix/share/lumora/help/index.html" ] || fail "share/lumora/help/index.html is missing"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install tree complete under $prefix"
