#!/usr/bin/env bash
# Times `lumora-cli print` of sessions of 12-megapixel JPEG photos laid out
# as 4 x 6 prints (Compact, Letter, 300 dpi) and prints:
#   - the cost of a page: (time of 30 photos - time of 6) / (their page
#     difference), unfiltered (goal <= 0.1 s) and with a filter on every
#     photo (goal <= 0.6 s);
#   - the 30-photo job beside `img2pdf` putting the same 30 files into a
#     PDF, alternating runs, ratio of the medians (goal <= 1.5);
#   - peak memory of the 30- and 6-photo jobs (goal: ratio <= 1.3, < 300 MB);
#   - the PDF's size beside the placed JPEG files' (goal <= 1.05).
# The photos live in /dev/shm when there is one and are removed at the end.
# Usage: bench/print_vs_img2pdf.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
command -v img2pdf > /dev/null || { echo "img2pdf not found: install the img2pdf package" >&2; exit 1; }
scratch=/dev/shm
[[ -d $scratch && -w $scratch ]] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/lumora-print-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cli=${LUMORA_CLI:-$build/src/cli/lumora-cli}

"$build/bench/make_test_photo" base.jpg 4000 3000
for i in $(seq -f '%02g' 1 30); do cp base.jpg "p$i.jpg"; done
# Brightness, contrast, sharpen, channels, rotation 3 degrees, the noise
# corrections, three blemish spots, mirror and exposure correction.
printf '%s\r\n' v5.5 10 20 3 20 0 -10 15 0 0 3 \
  ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' ' 0.00000000000000E+0000' \
  TRUE TRUE TRUE TRUE Always 3 1000 1000 8 3000 2000 15 5000 3000 -12 TRUE > every_switch.flt

# A session of the first N photos as 4 x 6 prints on Letter at 300 dpi,
# laid out as Compact lays them: two upright prints side by side and one
# across below them on each page (the upright ones turn the photo).
session() {
  local count=$1 out=$2 n=0
  {
    printf '%s\r\n' ' 4.00' ' 6.00' Portrait 'Rotate Image' FALSE Compact 0.00 0.00
    for i in $(seq -f '%02g' 1 "$count"); do
      local page=$((n / 3 + 1)) slot=$((n % 3))
      case $slot in
        0) rect=(0 0 1199 1799) ;;
        1) rect=(1200 0 2399 1799) ;;
        2) rect=(0 1800 1799 2999) ;;
      esac
      printf '%s\r\n' "$work/p$i.jpg <4.00 x 6.00>" '' "${rect[@]}" "$page"
      n=$((n + 1))
    done
    printf '%s\r\n' 300 300
  } > "$out"
}
session 6 six.ses
session 30 thirty.ses

pages() { "$cli" print "$1" --pdf probe.pdf | sed -n 's/.*"pages":\([0-9]*\).*/\1/p'; }

# Median and least wall time (ns) of a print; the peak memory (KB) of its
# last run. On a machine shared with other work the least time shows the
# cost without the others' interference.
timed_print() {
  local ses=$1 times=() start
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    /usr/bin/time -f %M -o mem.txt "$cli" print "$ses" --pdf out.pdf > /dev/null
    times+=($(( $(now) - start )))
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(cat mem.txt) $(printf '%s\n' "${times[@]}" | sort -n | head -1)"
}

per_page() {
  local label=$1 goal=$2
  local p6 p30 six thirty
  p6=$(pages six.ses)
  p30=$(pages thirty.ses)
  read -r six six_mem six_least < <(timed_print six.ses)
  read -r thirty thirty_mem thirty_least < <(timed_print thirty.ses)
  awk -v label="$label" -v a="$six" -v b="$thirty" -v p6="$p6" -v p30="$p30" -v m6="$six_mem" -v m30="$thirty_mem" \
    -v la="$six_least" -v lb="$thirty_least" -v goal="$goal" 'BEGIN {
    printf "%-11s 6 photos %d pages %6.2f s %5.0f MB   30 photos %d pages %6.2f s %5.0f MB\n", label, p6, a / 1e9, m6 / 1024, p30, b / 1e9, m30 / 1024
    printf "%-11s per page %.3f s (medians), %.3f s (least times) (goal <= %s)   memory 30/6 %.2f (goal <= 1.3, < 300 MB)\n", label, (b - a) / 1e9 / (p30 - p6), (lb - la) / 1e9 / (p30 - p6), goal, m30 / m6 }'
}

per_page unfiltered 0.1
placed=$(cat p??.jpg | wc -c)
"$cli" print thirty.ses --pdf out.pdf > /dev/null
awk -v a="$(stat -c %s out.pdf)" -v b="$placed" 'BEGIN {
  printf "PDF size   %.1f MB beside %.1f MB of JPEG files: ratio %.3f (goal <= 1.05)\n", a / 1048576, b / 1048576, a / b }'

ours=()
theirs=()
for ((i = 0; i < runs; i++)); do
  start=$(now); "$cli" print thirty.ses --pdf out.pdf > /dev/null; ours+=($(( $(now) - start )))
  start=$(now); img2pdf p??.jpg -o theirs.pdf; theirs+=($(( $(now) - start )))
done
awk -v a="$(printf '%s\n' "${ours[@]}" | median)" -v b="$(printf '%s\n' "${theirs[@]}" | median)" 'BEGIN {
  printf "30 photos  lumora-cli %6.2f s   img2pdf %6.2f s   ratio %.2f (goal <= 1.5)\n", a / 1e9, b / 1e9, a / b }'

for i in $(seq -f '%02g' 1 30); do cp every_switch.flt "p${i}_.jpg.flt"; done
per_page filtered 0.6
