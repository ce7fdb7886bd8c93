#!/usr/bin/env bash
# Brevor against the floor of its I/O in every cell of a matrix: listing sizes x where standard
# output goes (/dev/null, a pipe, a file) x processors (all, held to two, held to one) x the
# output file new to every run or left by the run before. Each cell is timed in alternating
# pairs (time_pairs: 40 pairs where a run takes under 20 ms, 10 above) and prints the median,
# the minimum and the maximum of the ratios Brevor / floor, Brevor's slowest run against its
# median run, and the futex calls of three runs of Brevor (perf stat, where the system lets it
# count them; "-" otherwise).
#
# Usage: benchmarks/matrix.sh [options]
#   --lines "N ..."    synthetic listings of these many lines (3 100 1000 5000 20000 100000 1000000)
#   --listing FILE     a listing of your own besides (may be given more than once)
#   --sinks "..."      any of null pipe file (all three)
#   --cpus "..."       any of all two one (all three); two and one hold both programs to the
#                      first two, or the first one, of --cpu-list
#   --cpu-list L       the processors for two and one (1,2)
#   --outputs "..."    any of new old (both)
#   --program P        the brevor to time (the one the bench preset builds)
# It builds the programs with the bench preset (build-bench/); synthetic listings are kept in
# build-bench/listings/.
set -euo pipefail
cd "$(dirname "$0")/.."
. benchmarks/listings.sh

lines="3 100 1000 5000 20000 100000 1000000"
listings=() sinks="null pipe file" cpus="all two one" cpu_list="1,2" outputs="new old" program=""
while [ $# -gt 0 ]; do
  case $1 in
    --lines) lines=$2; shift 2 ;;
    --listing) listings+=("$(realpath "$2")"); shift 2 ;;
    --sinks) sinks=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --cpu-list) cpu_list=$2; shift 2 ;;
    --outputs) outputs=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done

cmake --workflow --preset bench >/dev/null
[ -n "$program" ] || program=$PWD/build-bench/brevor
floor=$PWD/build-bench/benchmarks/brevor_floor
pairs=$PWD/build-bench/benchmarks/time_pairs
for n in $lines; do listings+=("$(synthetic_listing "$n" 1)"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first_two=${cpu_list%%,*},$(echo "$cpu_list" | cut -d, -f2)
first_one=${cpu_list%%,*}
held() {  # held CPUS: the command that holds a program to them
  case $1 in
    all) echo "" ;;
    two) echo "taskset -c $first_two" ;;
    one) echo "taskset -c $first_one" ;;
  esac
}

futex_calls() {  # futex_calls LISTING PIN...: the futex calls of three runs, or "-"
  local listing=$1 counts=() n
  shift
  command -v perf >/dev/null || { echo "-"; return; }
  for _ in 1 2 3; do
    rm -f "$work/futex.bbs"
    n=$("$@" perf stat -x, -e syscalls:sys_enter_futex "$program" "$listing" "$work/futex.bbs" \
      2>&1 >/dev/null | awk -F, '/sys_enter_futex/ {print $1}') || n=""
    [[ $n =~ ^[0-9]+$ ]] || { echo "-"; return; }
    counts+=("$n")
  done
  echo "${counts[*]}" | tr ' ' /
}

echo "$(date -u +%Y-%m-%d) $(nproc) processors: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
printf '%-28s %9s %-5s %-4s %-4s %7s %7s %7s %9s %8s  %s\n' listing lines sink cpus out median \
  min max floor_ms slowest futex
for listing in "${listings[@]}"; do
  count=$(wc -l <"$listing")
  for sink in $sinks; do
    for cpu in $cpus; do
      read -r -a pin <<<"$(held "$cpu")"
      for output in $outputs; do
        # How long a run takes decides how many pairs it gets.
        probe=$("$pairs" 1 "$sink" "$output" -- "$program" "$listing" "$work/a.bbs" \
          -- "$floor" "$listing" "$work/b.bbs" | awk -F'a_ms=' '/ratio_median/ {split($2, t, " "); print t[1]}')
        runs=40
        awk -v ms="$probe" 'BEGIN { exit !(ms >= 20) }' && runs=10
        result=$("${pin[@]}" "$pairs" "$runs" "$sink" "$output" -- "$program" "$listing" \
          "$work/a.bbs" -- "$floor" "$listing" "$work/b.bbs" | tail -1)
        median=$(sed 's/.*ratio_median=\([^ ]*\).*/\1/' <<<"$result")
        min=$(sed 's/.*ratio_min=\([^ ]*\).*/\1/' <<<"$result")
        max=$(sed 's/.*ratio_max=\([^ ]*\).*/\1/' <<<"$result")
        floor_ms=$(sed 's/.*b_ms=\([^ ]*\).*/\1/' <<<"$result")
        slowest=$(sed 's/.*a_slowest=\([^ ]*\).*/\1/' <<<"$result")
        printf '%-28s %9s %-5s %-4s %-4s %7s %7s %7s %9s %8s  %s\n' "$(basename "$listing")" \
          "$count" "$sink" "$cpu" "$output" "$median" "$min" "$max" "$floor_ms" "$slowest" \
          "$(futex_calls "$listing" "${pin[@]}")"
      done
    done
  done
done
