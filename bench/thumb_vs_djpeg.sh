#!/usr/bin/env bash
# Times `lumora-cli thumb` (a 68 x 50 cell) of a 12-megapixel JPEG beside
# TurboJPEG's own 1/8-scale decode (`djpeg -scale 1/8`, goal: at most 1.3)
# and beside `gm convert -thumbnail` (goal: below 1), whole processes,
# alternating runs, ratio of the medians. Each run starts with an empty
# thumbnail cache, so the photo is decoded every time.
# Usage: bench/thumb_vs_djpeg.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-thumb-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_test_photo" photo.jpg 4000 3000
cli=${LUMORA_CLI:-$build/src/cli/lumora-cli}

compare "thumb vs djpeg" "'$cli' thumb photo.jpg --cell 68x50 -o thumb.bmp --overwrite --cache-dir cache-\$i" \
  "djpeg -scale 1/8 -bmp -outfile small.bmp photo.jpg" "<= 1.3"
compare "thumb vs gm" "'$cli' thumb photo.jpg --cell 68x50 -o thumb.bmp --overwrite --cache-dir cache-gm-\$i" \
  "gm convert photo.jpg -thumbnail 68x50 gm.bmp" "< 1"
