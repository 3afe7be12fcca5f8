#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then
# builds the core again with AddressSanitizer + UndefinedBehaviorSanitizer
# and runs the core and command-line tests under them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh
# The print-queue tests need a CUPS queue. Without one they are skipped,
# unless LUMORA_REQUIRE_CUPS=1 (as CI sets it): then a queue that will not
# start stops the run here, and the tests fail when no job lands.
if ! bash scripts/start-cups.sh; then
  if [ "${LUMORA_REQUIRE_CUPS:-0}" = 1 ]; then
    echo "No CUPS queue, and LUMORA_REQUIRE_CUPS=1 asks to print through one." >&2
    exit 1
  fi
  echo "No CUPS queue: the tests that print through CUPS will be skipped."
fi

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON -DLUMORA_BUILD_UI=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$here/tests/lsan.supp" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
