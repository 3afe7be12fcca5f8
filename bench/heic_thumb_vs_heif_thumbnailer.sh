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

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
compare() {
  local name=$1 ours=$2 theirs=$3 goal=$4
  local a=() b=() start
  for ((i = 0; i < runs; i++)); do
    start=$(now); eval "$ours" > /dev/null; a+=($(( $(now) - start )))
    start=$(now); eval "$theirs" > /dev/null; b+=($(( $(now) - start )))
  done
  awk -v name="$name" -v a="$(printf '%s\n' "${a[@]}" | median)" -v b="$(printf '%s\n' "${b[@]}" | median)" \
    -v goal="$goal" 'BEGIN { printf "%-32s lumora-cli %7.1f ms   other %7.1f ms   ratio %.2f (goal %s)\n", name, a / 1e6, b / 1e6, a / b, goal }'
}
compare "heic thumb vs heif-thumbnailer" \
  "rm -rf cache; '$cli' thumb photo.heic --cell 68x50 -o thumb.bmp --overwrite --cache-dir cache" \
  "heif-thumbnailer -s 68 photo.heic thumb.png" "<= 1.2"
# The program's start alone, for scale: it loads more libraries than the peer.
compare "start alone vs heif-thumbnailer" "'$cli' --version" "heif-thumbnailer -s 68 photo.heic thumb.png" "-"
