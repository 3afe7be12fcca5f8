#!/usr/bin/env bash
# Times the pixel engine beside GraphicsMagick (`gm`, Debian package
# graphicsmagick) on the same files, alternating runs, and prints the ratio
# of the medians (goal: at most 0.5).
#   filter:   a 24-megapixel JPEG through a filter with every switch on, a
#             few blemish spots, brightness, contrast, sharpen, channels,
#             rotation 3 degrees and mirror, beside gm's brightness,
#             contrast, sharpen, rotate and flop; both write a BMP.
#   resample: resampleBitmap with the Mitchell filter, 640 x 480 to
#             1600 x 1200 and 1500 x 1000 to 3750 x 2500, beside
#             gm convert -filter Mitchell -resize; both write a BMP.
# Whole commands are timed: start-up, decoding and writing included. The
# files live in /dev/shm when there is one, so disk speed does not decide.
# Usage: bench/pixel_engine_vs_gm.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
command -v gm > /dev/null || { echo "gm not found: install the graphicsmagick package" >&2; exit 1; }
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/bench/make_test_photo" photo.jpg 6000 4000
"$build/bench/make_test_photo" small.jpg 640 480
"$build/bench/make_test_photo" medium.jpg 1500 1000
# Brightness 10 %, contrast 20 %, sharpen 3, red 20, blue -10, yellow 15,
# rotation 3, no crop, dark current, high ISO, blemish corrector (three
# spots), mirror, exposure correction.
printf '%s\r\n' v5.5 10 20 3 20 0 -10 15 0 0 3 \
  ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' \
  TRUE TRUE TRUE TRUE Always 3 1000 1000 8 3000 2000 15 5000 3000 -12 TRUE > every_switch.flt

cli=${LUMORA_CLI:-$build/src/cli/lumora-cli}

compare() {
  local name=$1 ours=$2 theirs=$3
  local a=() b=() start
  for ((i = 0; i < runs; i++)); do
    start=$(now); eval "$ours" > /dev/null; a+=($(( $(now) - start )))
    start=$(now); eval "$theirs" > /dev/null; b+=($(( $(now) - start )))
  done
  awk -v name="$name" -v a="$(printf '%s\n' "${a[@]}" | median)" -v b="$(printf '%s\n' "${b[@]}" | median)" 'BEGIN {
    printf "%-22s lumora-cli %8.1f ms   gm %8.1f ms   ratio %.2f (goal <= 0.5)\n", name, a / 1e6, b / 1e6, a / b }'
}

compare "filter 24 MP" \
  "'$cli' filter photo.jpg -o ours.bmp --filter every_switch.flt" \
  "gm convert photo.jpg -modulate 110 -contrast -sharpen 0x1 -background white -rotate 3 -flop theirs.bmp"
compare "resample 640x480" \
  "'$cli' resample small.jpg -o ours.bmp --size 1600x1200 --filter mitchell" \
  "gm convert small.jpg -filter Mitchell -resize '1600x1200!' theirs.bmp"
compare "resample 1500x1000" \
  "'$cli' resample medium.jpg -o ours.bmp --size 3750x2500 --filter mitchell" \
  "gm convert medium.jpg -filter Mitchell -resize '3750x2500!' theirs.bmp"
