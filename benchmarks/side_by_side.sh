#!/usr/bin/env bash
# Times two builds of brevor against each other, both at the same time, each held to CPUs of its
# own, the two swapping CPUs every round; prints each round, then the medians of the processor
# time (user + system) and, as the last line, of the wall time:
#
#   ratio_median=R old_cpu_s=O new_cpu_s=N
#   ratio_median=R old_s=O new_s=N
#
# where R is the median, over the pairs of rounds in which the two swapped CPUs, of NEW / OLD
# (the geometric mean of the pair's two ratios, so that one CPU list being faster than the
# other cancels out). A shared virtual machine has slow and fast spells that last seconds; runs
# made one after the other (compare.sh) meet them one at a time, while runs made side by side
# meet them together, so small differences show here that alternating hides.
#
# Usage: benchmarks/side_by_side.sh OLD NEW [options]
#   --lines N      lines of the synthetic listing (1000000)
#   --seed S       its seed (1)
#   --runs K       rounds (12; an odd count is taken up to the next even one)
#   --cpus A/B     the two CPU lists the programs take turns on (0,1/2,3)
#   --sink S       where standard output goes: null, or pipe (to a cat of its own, on any CPU,
#                  as in compare.sh; the processor time then counts the cat's too) (null)
#   --listing L    time this listing instead of the synthetic one (--lines and --seed unused)
# It builds make_listing with the bench preset (build-bench/) when the listing is not there
# yet; the listing is kept in build-bench/listings/.
set -euo pipefail
export LC_ALL=C  # the decimal point of the times
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 2 ] || usage
old=$(realpath "$1") new=$(realpath "$2")
shift 2
for program in "$old" "$new"; do
  [ -x "$program" ] || { echo "side_by_side.sh: $program is no program" >&2; exit 2; }
done
cd "$(dirname "$0")/.."
. benchmarks/listings.sh

lines=1000000 seed=1 runs=12 cpus=0,1/2,3 sink=null listing=""
while [ $# -gt 0 ]; do
  case $1 in
    --lines) lines=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --sink) sink=$2; shift 2 ;;
    --listing) listing=$(realpath "$2"); shift 2 ;;
    *) usage ;;
  esac
done
runs=$(((runs + 1) / 2 * 2))
case $sink in null | pipe) ;; *) echo "side_by_side.sh: --sink is null or pipe" >&2; exit 2 ;; esac
first=${cpus%%/*} second=${cpus#*/}
if [ -z "$first" ] || [ -z "$second" ] || [ "$first" = "$cpus" ]; then
  echo "side_by_side.sh: --cpus takes two CPU lists, as in 0,1/2,3" >&2
  exit 2
fi

[ -n "$listing" ] || listing=$(synthetic_listing "$lines" "$seed")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run in the background: "wall cpu" in microseconds into $4, or "failed" when the run
# did not end with status 0. The output file is new to every run, as in compare.sh.
run_one() {
  local program=$1 cpu_list=$2 out=$3 times=$4
  rm -f "$out"
  (
    TIMEFORMAT='%R %U %S'
    status=0
    if [ "$sink" = pipe ]; then  # a failing program shows through pipefail, set above
      { time taskset -c "$cpu_list" "$program" "$listing" "$out" 2>/dev/null | cat >/dev/null || status=$?; } 2>"$times.t"
    else
      { time taskset -c "$cpu_list" "$program" "$listing" "$out" >/dev/null 2>&1 || status=$?; } 2>"$times.t"
    fi
    if [ "$status" != 0 ]; then echo failed >"$times"; exit 0; fi
    awk '{ printf "%d %d\n", $1 * 1e6, ($2 + $3) * 1e6 }' "$times.t" >"$times"
  ) &
}

echo "listing: $listing ($(stat -c %s "$listing") bytes); cpus: $first and $second, swapped"
taskset -c "$first" "$old" "$listing" "$work/old.bbs" >/dev/null 2>&1  # warms the page cache
walls=() cpus_used=()
for i in $(seq "$runs"); do
  if [ $((i % 2)) = 1 ]; then old_cpus=$first new_cpus=$second; else old_cpus=$second new_cpus=$first; fi
  run_one "$old" "$old_cpus" "$work/old.bbs" "$work/old.time"
  run_one "$new" "$new_cpus" "$work/new.bbs" "$work/new.time"
  wait
  read -r old_wall old_cpu <"$work/old.time"
  read -r new_wall new_cpu <"$work/new.time"
  if [ "$old_wall" = failed ] || [ "$new_wall" = failed ]; then
    echo "side_by_side.sh: a run failed (old: $old_wall, new: $new_wall)" >&2
    exit 1
  fi
  walls+=("$new_wall $old_wall")
  cpus_used+=("$new_cpu $old_cpu")
  awk -v i="$i" -v ow="$old_wall" -v nw="$new_wall" -v oc="$old_cpu" -v nc="$new_cpu" 'BEGIN {
    printf "round %d: old %.3f s (cpu %.3f s), new %.3f s (cpu %.3f s), ratio %.3f\n",
           i, ow / 1e6, oc / 1e6, nw / 1e6, nc / 1e6, nw / ow }'
done
# Each pair of rounds as the geometric means of its times: their ratio is the geometric mean
# of the pair's two ratios.
paired() { awk 'NR % 2 == 1 { a = $1; b = $2; next } { printf "%.0f %.0f\n", sqrt(a * $1), sqrt(b * $2) }'; }
printf '%s\n' "${cpus_used[@]}" | paired | awk -v a=new_cpu -v b=old_cpu -f benchmarks/medians.awk
printf '%s\n' "${walls[@]}" | paired | awk -v a=new -v b=old -f benchmarks/medians.awk
