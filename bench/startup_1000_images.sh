#!/usr/bin/env bash
# Start-up to a shown main window browsing a folder of 1,000 images in the
# names view: runs lumora several times with LUMORA_QUIT_WHEN_SHOWN set and
# prints the median wall time (goal: under one second).
# Usage: bench/startup_1000_images.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/photos"
"$build/bench/make_test_photo" "$work/photos/img0000.jpg" 1200 900
for i in $(seq 1 999); do cp "$work/photos/img0000.jpg" "$work/photos/img$(printf %04d "$i").jpg"; done
# A settings file that browses the folder in the names view.
(cd "$work" && "$build/src/cli/lumora-cli" settings --write-defaults lumora.ini > /dev/null)
sed -i "1s|.*|$work/photos/\r|; 13s|.*|FALSE\r|" "$work/lumora.ini"

platform=${QT_QPA_PLATFORM:-offscreen}
times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  (cd "$work" && QT_QPA_PLATFORM=$platform LUMORA_QUIT_WHEN_SHOWN=1 "$build/src/app/lumora" 2> /dev/null)
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "start-up with 1,000 images in the names view: median ${median} ms over ${runs} runs (goal < 1000 ms)"
