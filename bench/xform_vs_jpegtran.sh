#!/usr/bin/env bash
# Times `lumora-cli xform` beside `jpegtran` with the same switches on a
# 24-megapixel JPEG, alternating runs, and prints the ratio of the medians
# (goal: at most 1.1). Usage: bench/xform_vs_jpegtran.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=${1:-build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_test_photo" "$work/photo.jpg" 6000 4000


for op in rot90 progressive; do
  case $op in
    rot90) switches=(-rotate 90 -copy all) ;;
    progressive) switches=(-progressive -copy all) ;;
  esac
  ours=()
  theirs=()
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    "${LUMORA_CLI:-$build/src/cli/lumora-cli}" xform "$work/photo.jpg" -o "$work/ours.jpg" --overwrite --op "$op" > /dev/null
    ours+=($(( $(now) - start )))
    start=$(now)
    jpegtran "${switches[@]}" -outfile "$work/theirs.jpg" "$work/photo.jpg"
    theirs+=($(( $(now) - start )))
  done
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  awk -v op="$op" -v a="$a" -v b="$b" 'BEGIN {
    printf "%-12s lumora-cli %7.1f ms   jpegtran %7.1f ms   ratio %.2f (goal <= 1.1)\n", op, a / 1e6, b / 1e6, a / b }'
done
