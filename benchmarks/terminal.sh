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
mkdir -p build-bench/listings
listing=$PWD/build-bench/listings/listing-$lines-1.dir
[ -s "$listing" ] || build-bench/benchmarks/make_listing "$lines" 1 >"$listing"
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
pairs=()
for i in $(seq "$runs"); do
  t=$(on_terminal)
  f=$(to_file)
  pairs+=("$t $f")
  awk -v i="$i" -v t="$t" -v f="$f" \
    'BEGIN { printf "pair %d: terminal %.3f s, file %.3f s, ratio %.3f\n", i, t / 1e6, f / 1e6, t / f }'
done
printf '%s\n' "${pairs[@]}" | awk '
  { ratio[NR] = $1 / $2; t[NR] = $1; f[NR] = $2 }
  function median(a, n,   i, j, x) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END { printf "ratio_median=%.3f file_s=%.3f terminal_s=%.3f\n", median(ratio, NR), median(f, NR) / 1e6, median(t, NR) / 1e6 }'
