#!/usr/bin/env bash
# Times `lumora-cli transfer --copy` with auto-rename beside `cp` of the same
# photos, alternating runs, and prints the ratio (goal: at most 1.2); then
# times a move within one file system (goal: milliseconds, it renames).
# Usage: bench/transfer_vs_cp.sh [BUILD_DIR] [COUNT] [RUNS]
# The photos (COUNT of them, 200 by default, 12 megapixels each) are made
# here: one JPEG from GraphicsMagick, copied with an Exif date of its own
# in front, so every file differs and names itself by its date.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(realpath "${1:-build}")
count=${2:-200}
runs=${3:-5}
cli="$build/src/cli/lumora-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/card"

gm convert -size 4000x3000 plasma:fractal -quality 90 "$work/base.jpg"
# SOI, then an APP1 Exif block: big-endian TIFF, IFD0 holding DateTime.
exif() {
  printf '\xff\xd8\xff\xe1\x00\x36Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
  printf '\x00\x01\x01\x32\x00\x02\x00\x00\x00\x14\x00\x00\x00\x1a\x00\x00\x00\x00'
  printf '%s\x00' "$1"
}
for ((i = 0; i < count; i++)); do
  name=$(printf 'DSC%05d.JPG' "$i")
  { exif "$(printf '2024:05:01 %02d:%02d:%02d' $((i / 3600 + 10)) $((i / 60 % 60)) $((i % 60)))"
    tail -c +3 "$work/base.jpg"; } > "$work/card/$name"
done
size=$(du -sm "$work/card" | cut -f1)
echo "$count photos, $size MB, 4000 x 3000"
"$cli" rename-sample '?y-?m-?d ?h.?n.?s' "$work/card/DSC00001.JPG"

farm-bench -n "$runs" --timeout 1200 \
  --vs "sh -c 'rm -rf $work/cp && mkdir $work/cp && cp $work/card/*.JPG $work/cp/'" \
  -- sh -c "rm -rf $work/ours && exec $cli transfer --copy --pattern '*.jpg' --from $work/card --to $work/ours --rename '?y-?m-?d ?h.?n.?s' > /dev/null"

start=$(now)
"$cli" transfer --move --pattern '*.jpg' --from "$work/card" --to "$work/moved" > /dev/null
end=$(now)
echo "move of $count photos within one file system: $(( (end - start) / 1000000 )) ms (process start included)"
