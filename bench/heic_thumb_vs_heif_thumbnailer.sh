#!/usr/bin/env bash
# Times `lumora-cli thumb` (a 68 x 50 cell) of a 12-megapixel HEIC photo
# (4000 x 3000 with a 320 x 240 thumbnail, as phones store them, made here
# with heif-enc) beside libheif's own `heif-thumbnailer -s 68`. Goal: at
# most 1.2. Whole processes, alternating runs, ratio of the medians; each
# run starts with an empty thumbnail cache, so the file is read every time.
# Needs heif-enc (Debian: libheif-examples) and heif-thumbnailer
# (heif-thumbnailer).
# Usage: bench/heic_thumb_vs_heif_thumbnailer.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
for tool in heif-enc heif-thumbnailer; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-heic-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_test_photo" photo.jpg 4000 3000
heif-enc -q 50 -t 320 photo.jpg -o photo.heic > /dev/null
cli=${LUMORA_CLI:-$build/src/cli/lumora-cli}

compare "heic thumb vs heif-thumbnailer" \
  "'$cli' thumb photo.heic --cell 68x50 -o thumb.bmp --overwrite --cache-dir cache-\$i" \
  "heif-thumbnailer -s 68 photo.heic thumb.png" "<= 1.2"
# The program's start alone, for scale: it loads more libraries than the peer.
compare "start alone vs heif-thumbnailer" "'$cli' --version" "heif-thumbnailer -s 68 photo.heic thumb.png" "-"
