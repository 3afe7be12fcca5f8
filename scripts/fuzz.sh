#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time, two at a
# time. Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMORA_BUILD_FUZZ=ON -DLUMORA_BUILD_UI=OFF -DLUMORA_BUILD_TESTS=OFF -DLUMORA_SANITIZE=ON
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)"

run_one() {
  local target=$1
  local work="build-fuzz/corpus-work/$target"
  local artifacts="build-fuzz/artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  local seeds=("fuzz/corpus/$target")
  # The sample camera files of the tests seed the readers of JPEG files.
  if [[ $target == camera_info || $target == image_decode ]]; then
    seeds+=(tests/fixtures/exif)
  fi
  # The test printers' descriptions seed the PPD reader.
  if [[ $target == ppd_sizes ]]; then
    seeds+=(tests/fixtures/ppd)
  fi
  # Leaks inside system libraries that no caller can free are listed there.
  if LSAN_OPTIONS=suppressions="$here/tests/lsan.supp" build-fuzz/fuzz/"${target}"_fuzz -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3500 \
      -artifact_prefix="$artifacts" "$work" "${seeds[@]}" > "build-fuzz/$target.log" 2>&1; then
    echo "fuzz $target: $(grep -o 'Done [0-9]* runs' "build-fuzz/$target.log" | tail -1), no failure"
  else
    echo "fuzz $target: FAILED; the input is kept in $artifacts"
    tail -40 "build-fuzz/$target.log"
    return 1
  fi
}

status=0
targets=(settings layout session filter printer_setup camera_info image_decode icc_profile heif_decode raw_decode print_packages
  ppd_sizes paper_settings)
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for target in "${targets[@]:i:2}"; do
    run_one "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
done
exit $status
