#!/usr/bin/env bash
# Times brevor against the floor of its I/O (brevor_floor, which does only the I/O a run must
# do), run after run, alternating, on a synthetic listing; prints each pair and, as the last
# line, the median of the pairs' ratios:
#
#   ratio_median=R floor_s=F brevor_s=B
#
# Usage: benchmarks/compare.sh [options]
#   --lines N      lines of the listing (1000000)
#   --seed S       its seed (1)
#   --runs K       pairs to time (7)
#   --sink S       where standard output goes: null, pipe or file (null)
#   --cpus LIST    hold both programs to these CPUs (taskset -c LIST)
#   --program P    the brevor to time (the one this script builds)
#   --listing L    time this listing instead of the synthetic one (--lines and --seed unused)
# It builds the programs with the bench preset (build-bench/) unless --program names one; the
# listing is kept in build-bench/listings/ for the next time.
set -euo pipefail
cd "$(dirname "$0")/.."
. benchmarks/pairs.sh
. benchmarks/listings.sh

lines=1000000 seed=1 runs=7 sink=null cpus="" program="" listing=""
while [ $# -gt 0 ]; do
  case $1 in
    --lines) lines=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --sink) sink=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    --listing) listing=$(realpath "$2"); shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
case $sink in null | pipe | file) ;; *) echo "compare.sh: --sink is null, pipe or file" >&2; exit 2 ;; esac

cmake --workflow --preset bench >/dev/null
[ -n "$program" ] || program=$PWD/build-bench/brevor
floor=$PWD/build-bench/benchmarks/brevor_floor
[ -n "$listing" ] || listing=$(synthetic_listing "$lines" "$seed")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")

# One timed run of program $1 writing output file $2: its wall time in microseconds. The file
# is new to every run: emptying the last run's output would time the system's handling of that
# run's pages, which differs with how the file was emptied (on ext4, a file emptied as it is
# opened, as the floor does it, starts writing its pages out when it is closed, and emptying it
# the next time waits for that), and with which program wrote it.
time_one() {
  local start end
  rm -f "$2"
  start=$(date +%s%N)
  case $sink in
    null) "${pin[@]}" "$1" "$listing" "$2" >/dev/null ;;
    pipe) "${pin[@]}" "$1" "$listing" "$2" | cat >/dev/null ;;
    file) "${pin[@]}" "$1" "$listing" "$2" >"$work/console" ;;
  esac
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))"
}

echo "listing: $listing ($(stat -c %s "$listing") bytes); sink: $sink; cpus: ${cpus:-all $(nproc)}"
time_one "$program" "$work/out.brevor" >/dev/null  # both warm the page cache first
time_one "$floor" "$work/out.floor" >/dev/null
time_brevor() { time_one "$program" "$work/out.brevor"; }
time_floor() { time_one "$floor" "$work/out.floor"; }
run_pairs "$runs" brevor floor time_brevor time_floor
