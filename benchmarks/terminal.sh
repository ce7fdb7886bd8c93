#!/usr/bin/env bash
# Times brevor with its console on a terminal (a tmux pane, which draws what it gets) against
# the same run with its console redirected to a file, alternating; prints each pair and, as
# the last line, the median of the pairs' ratios:
#
#   ratio_median=R file_s=F terminal_s=T
#
# Usage: benchmarks/terminal.sh [--lines N] [--runs K] [--program P]
# Needs tmux. It builds the programs with the bench preset (build-bench/) unless --program
# names one; the listing is kept in build-bench/listings/.
set -euo pipefail
cd "$(dirname "$0")/.."
. benchmarks/pairs.sh
. benchmarks/listings.sh

lines=300000 runs=5 program=""
while [ $# -gt 0 ]; do
  case $1 in
    --lines) lines=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
command -v tmux >/dev/null || { echo "terminal.sh: needs tmux" >&2; exit 2; }

cmake --workflow --preset bench >/dev/null
[ -n "$program" ] || program=$PWD/build-bench/brevor
listing=$(synthetic_listing "$lines" 1)
work=$(mktemp -d)
session=brevor-bench-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

# Microseconds of one run with its console on a tmux pane of 120 by 40 in a UTF-8 locale.
on_terminal() {
  rm -f "$work/done"
  tmux new-session -d -s "$session" -x 120 -y 40 \
    "LANG=C.UTF-8 sh -c 's=\$(date +%s%N); \"$program\" \"$listing\" \"$work/out\"; e=\$(date +%s%N); echo \$(((e - s) / 1000)) >\"$work/done.part\"; mv \"$work/done.part\" \"$work/done\"'"
  while [ ! -e "$work/done" ]; do sleep 0.05; done
  tmux kill-session -t "$session" 2>/dev/null || true
  cat "$work/done"
}

# The same with the console redirected to a file.
to_file() {
  local start end
  start=$(date +%s%N)
  LANG=C.UTF-8 "$program" "$listing" "$work/out" >"$work/console"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))"
}

echo "listing: $listing ($(stat -c %s "$listing") bytes)"
to_file >/dev/null
run_pairs "$runs" terminal file on_terminal to_file
