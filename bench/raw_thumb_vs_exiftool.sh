#!/usr/bin/env bash
# Times `lumora-cli thumb` (a 68 x 50 cell) of a 24-megapixel camera raw
# file (DNG, 6000 x 4000, with the camera's full-size JPEG preview) beside
# the quickest way other tools get the same picture: the preview taken out
# by `exiftool -b -PreviewImage` and decoded at 1/8 by `djpeg -scale 1/8`.
# Goal: at most 1.2, and under 100 ms a thumbnail. Whole processes,
# alternating runs, ratio of the medians; each run starts with an empty
# thumbnail cache, so the file is read every time.
# Needs exiftool (Debian: libimage-exiftool-perl) and djpeg (libjpeg-turbo-progs).
# Usage: bench/raw_thumb_vs_exiftool.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
for tool in exiftool djpeg; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-raw-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_test_raw" photo.dng 6000 4000 6000 "2024:05:06 07:08:09"
cli=${LUMORA_CLI:-$build/src/cli/lumora-cli}

compare "raw thumb vs exiftool" "'$cli' thumb photo.dng --cell 68x50 -o thumb.bmp --overwrite --cache-dir cache-\$i" \
  "exiftool -b -PreviewImage photo.dng | djpeg -scale 1/8 > small.ppm" "<= 1.2, under 100 ms"
