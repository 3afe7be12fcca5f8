#!/usr/bin/env bash
# Our PDF writer beside cairo's, placing the same 12-megapixel JPEG files
# as their own data (three 4 x 6 prints a Letter page): time, peak memory
# and file size of each, for 6 and for 30 photos.
# Usage: bench/pdf_writers.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-pdf-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_test_photo" base.jpg 4000 3000
for i in $(seq -f '%02g' 1 30); do cp base.jpg "p$i.jpg"; done
for count in 6 30; do
  files=$(seq -f 'p%02g.jpg' 1 "$count")
  for writer in ours cairo; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "%e %M" -o time.txt "$build/bench/pdf_writers_bench" "$writer" out.pdf $files
    read -r seconds kb < time.txt
    awk -v w="$writer" -v n="$count" -v s="$seconds" -v kb="$kb" -v size="$(stat -c %s out.pdf)" 'BEGIN {
      printf "%-6s %2d photos  %5.2f s  peak %4.0f MB  PDF %5.1f MB\n", w, n, s, kb / 1024, size / 1048576 }'
  done
done
