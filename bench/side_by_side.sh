# Sourced by the bench scripts that time our command beside a peer tool.
# now: nanoseconds; median: of numbers on standard input, one a line;
# compare NAME OURS THEIRS GOAL: runs both commands `runs` times in turn
# (each through eval, output dropped) and prints their medians and ratio.
# A command may use $i, the run's number, to name a fresh folder of its
# own (a thumbnail cache) without timing a separate rm.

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
