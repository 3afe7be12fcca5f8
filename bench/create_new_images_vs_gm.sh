#!/usr/bin/env bash
# "Create new images" over a set of 24-megapixel JPEGs with a full filter,
# beside GraphicsMagick (`gm`, Debian package graphicsmagick) doing the same
# tone, sharpness, rotation and mirror to each file in turn; both write a
# JPEG of quality 90 beside each photo. Our side is `lumora-cli apply`,
# which makes one picture per core. The two commands run in turn through
# farm-bench, which prints the medians and the ratio ours / gm (goal: at
# most 0.5).
# Usage: bench/create_new_images_vs_gm.sh [BUILD_DIR] [PHOTOS] [RUNS]
#   PHOTOS defaults to 20, RUNS to 3.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-20}
runs=${3:-3}
command -v gm > /dev/null || { echo "gm not found: install the graphicsmagick package" >&2; exit 1; }
command -v farm-bench > /dev/null || { echo "farm-bench not found" >&2; exit 1; }
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

for ((i = 1; i <= count; i++)); do
  "$build/bench/make_test_photo" "photo$i.jpg" 6000 4000
done
# Brightness 10 %, contrast 20 %, sharpen 3, red 20, blue -10, yellow 15,
# rotation 3, no crop, dark current, high ISO, blemish corrector (three
# spots), mirror, exposure correction.
printf '%s\r\n' v5.5 10 20 3 20 0 -10 15 0 0 3 \
  ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' \
  TRUE TRUE TRUE TRUE Always 3 1000 1000 8 3000 2000 15 5000 3000 -12 TRUE > every_switch.flt

cli="$build/src/cli/lumora-cli"
# Each run starts from the photos alone: earlier results are removed first
# (a new image never replaces an existing file, it takes a free name).
ours="rm -f '{L}'*; '$cli' apply photo*.jpg --filter every_switch.flt --quality 90 --workers 2 > /dev/null"
theirs="for f in photo*.jpg; do gm convert \"\$f\" -modulate 110 -contrast -sharpen 0x1 -background white \
-rotate 3 -flop -quality 90 \"gm_\$f\"; done"
farm-bench -n "$runs" --warmup 0 --timeout 3600 --vs "sh -c '$theirs'" -- sh -c "$ours"
