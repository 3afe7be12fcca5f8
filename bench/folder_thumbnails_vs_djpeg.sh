#!/usr/bin/env bash
# Opening a fresh folder of 12-megapixel JPEGs in the thumbnail view
# (`lumora FOLDER`, offscreen, no thumbnail cache yet), timed beside the
# two-core floor of the same work: TurboJPEG's own 1/8-scale decodes
# (`djpeg -scale 1/8`) of the same files in two processes at once.
#
#   first screen: until every picture cell of the first screen is made,
#                 against the floor of those files (goal: at most 1.2)
#   whole folder: until the thumbnail cache holds every file, against the
#                 floor of all of them (goal: at most 1.2)
#
# Whole processes, alternating runs, ratio of the medians. The program's
# own report of one run follows each line: the time after its file panel
# was made and the longest wait for input, first as started on the folder,
# then with the folder opened from the running window (its listing and
# checks included). Last, a folder of 2,000 such photos: its first screen
# beside the small folder's, and the peak memory of making each whole.
# Usage: bench/folder_thumbnails_vs_djpeg.sh [BUILD_DIR] [FILES] [RUNS] [MANY]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(cd "${1:-build}" && pwd)
count=${2:-100}
runs=${3:-7}
many=${4:-2000}
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-folder-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
lumora=${LUMORA:-$build/src/app/lumora}

# Every file a name of its own for the same photo (hard links: a large
# folder costs no room), so each is decoded and cached for itself.
mkdir -p "$work/photos" "$work/many" "$work/empty"
"$build/bench/make_test_photo" "$work/photo.jpg" 4000 3000
for ((i = 1; i <= count; i++)); do ln "$work/photo.jpg" "$work/photos/img$(printf %04d "$i").jpg"; done
for ((i = 1; i <= many; i++)); do ln "$work/photo.jpg" "$work/many/img$(printf %05d "$i").jpg"; done
mapfile -t photos < <(ls "$work/photos"/*.jpg)

# Every run starts as a first start: no settings, no thumbnail cache.
ours() {  # GOAL FOLDER [opened-later]
  rm -rf "$work/xdg"
  local start=$2 browse=
  if [[ -n ${3:-} ]]; then
    start=$work/empty
    browse=$2
  fi
  (cd "$work" && XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache XDG_STATE_HOME=$work/xdg/state \
    QT_QPA_PLATFORM=offscreen LUMORA_PROBE_THUMBNAILS=$1 LUMORA_PROBE_BROWSE=$browse timeout 120 "$lumora" "$start")
}
# djpeg of files FIRST..LAST-1, half in each of two processes.
floor() {  # FIRST LAST
  local first=$1 last=$2 middle
  middle=$(((first + last) / 2))
  (for ((i = first; i < middle; i++)); do djpeg -scale 1/8 -bmp -outfile /dev/null "${photos[i]}"; done) &
  (for ((i = middle; i < last; i++)); do djpeg -scale 1/8 -bmp -outfile /dev/null "${photos[i]}"; done) &
  wait
}
report() {  # GOAL FOLDER [opened-later]
  ours "$@" 2>&1 > /dev/null | grep '^lumora:' | sed 's/^lumora: //' || echo 'did not finish in 120 s'
}

compare() {  # NAME GOAL FILES
  local name=$1 goal=$2 files=$3 a=() b=() start
  for ((r = 0; r < runs; r++)); do
    start=$(now); ours "$goal" "$work/photos" 2> /dev/null || true; a+=($(($(now) - start)))
    start=$(now); floor 0 "$files"; b+=($(($(now) - start)))
  done
  awk -v name="$name" -v a="$(printf '%s\n' "${a[@]}" | median)" -v b="$(printf '%s\n' "${b[@]}" | median)" \
    'BEGIN { printf "%-13s lumora %7.1f ms   two-core djpeg floor %7.1f ms   ratio %.2f (goal <= 1.2)\n", name, a / 1e6, b / 1e6, a / b }'
  echo "  as started:   $(report "$goal" "$work/photos")"
  echo "  opened later: $(report "$goal" "$work/photos" later)"
}

# The first screen's size comes from the program itself.
screen=$(report screen "$work/photos" | sed -n 's/.*(\([0-9]*\) of .*/\1/p')
echo "$count 12-megapixel JPEGs, first screen of ${screen:-?} thumbnails, $runs runs each"
compare "first screen" screen "${screen:-28}"
compare "whole folder" folder "$count"

echo "A folder of $many such photos, opened from the running window:"
echo "  first screen: $(report screen "$work/many" later)"
peak() {  # FOLDER: peak resident memory making the whole folder, MiB
  rm -rf "$work/xdg"
  (cd "$work" && XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache XDG_STATE_HOME=$work/xdg/state \
    QT_QPA_PLATFORM=offscreen LUMORA_PROBE_THUMBNAILS=folder timeout 300 /usr/bin/time -f '%M' "$lumora" "$1" 2>&1 \
    > /dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}')
}
echo "  peak memory making the whole folder: $(peak "$work/many") MiB ($count photos: $(peak "$work/photos") MiB)"
