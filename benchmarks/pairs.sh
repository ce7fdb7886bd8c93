# Sourced by the benchmark scripts. run_pairs RUNS A B MEASURE_A MEASURE_B: runs the two
# commands (each prints microseconds) alternately RUNS times, prints each pair and, last, the
# medians (medians.awk): "ratio_median=R B_s=... A_s=...".
run_pairs() {
  local runs=$1 a=$2 b=$3 measure_a=$4 measure_b=$5 i ta tb
  local pairs=()
  for i in $(seq "$runs"); do
    ta=$($measure_a)
    tb=$($measure_b)
    pairs+=("$ta $tb")
    awk -v i="$i" -v a="$a" -v b="$b" -v ta="$ta" -v tb="$tb" 'BEGIN {
      printf "pair %d: %s %.3f s, %s %.3f s, ratio %.3f\n", i, a, ta / 1e6, b, tb / 1e6, ta / tb }'
  done
  printf '%s\n' "${pairs[@]}" | awk -v a="$a" -v b="$b" -f "$(dirname "${BASH_SOURCE[0]}")/medians.awk"
}
