#!/usr/bin/env bash
# Ctrl+C against brevor.exe in the middle of a long listing, under Wine (which hands the
# program a Ctrl+C event for SIGINT):
#   control_c_test.sh EXE REFERENCE_BREVOR [ROUNDS]
# EXE is run ROUNDS times (10 by default) on a listing whose every output line is cut at 4,000
# columns, so that a line spans pages; each run is interrupted once the output has grown. It
# must end either whole (status 0, the whole output) or by the event (status 0xC000013A, whose
# low byte 58 is what the Linux side sees), with an output that is a run's own first lines,
# each whole. REFERENCE_BREVOR (the Linux build) writes the whole output to compare with.
# WINE names the loader (wine64 by default); WINEPREFIX must name a booted prefix.
set -euo pipefail
export LC_ALL=C

exe=$(realpath "$1")
reference=$(realpath "$2")
rounds=${3:-10}
wine=${WINE:-wine64}

work=$(mktemp -d /tmp/brevor-control-c-XXXXXX)
run_pid=
cleanup() {
  [ -z "$run_pid" ] || kill "$run_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

for ((e = 0; e < 2500; e++)); do
  printf 'L%07d.ZIP %8d  01-02-95  Long line %d\r\n' "$e" $((1000 + e)) "$e"
  for ((k = 0; k < 100; k++)); do
    printf '                               | piece %d of entry %d goes on and on\r\n' "$k" "$e"
  done
done >long.dir
"$reference" long.dir whole.bbs 4000 >/dev/null </dev/null

interrupted=0
failures=0
for ((round = 0; round < rounds; round++)); do
  rm -f out.bbs
  "$wine" "$exe" long.dir out.bbs 4000 >/dev/null </dev/null &
  run_pid=$!
  # Well into the listing, with lines being written; a little later each round.
  until [ "$(stat -c %s out.bbs 2>/dev/null || echo 0)" -gt $((200000 + round * 150000)) ]; do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.01
  done
  program=$(pgrep -n -f "$(basename "$exe") long.dir out.bbs" || true)
  [ -z "$program" ] || kill -INT "$program" 2>/dev/null || true
  status=0
  wait "$run_pid" || status=$?
  run_pid=
  size=$(stat -c %s out.bbs)
  if [ "$status" -eq 0 ]; then
    # Done before the event came.
    cmp -s out.bbs whole.bbs || { echo "FAIL round $round: status 0 but not the whole output"; failures=$((failures + 1)); }
    continue
  fi
  interrupted=$((interrupted + 1))
  if [ "$status" -ne 58 ]; then
    echo "FAIL round $round: exit status $status, not that of Ctrl+C"
    failures=$((failures + 1))
  fi
  if [ "$size" -gt 0 ] && [ "$(tail -c 2 out.bbs | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
    echo "FAIL round $round: the output ends in half a line ($size bytes)"
    failures=$((failures + 1))
  fi
  if ! cmp -s out.bbs <(head -c "$size" whole.bbs); then
    echo "FAIL round $round: the output is not the whole run's first lines"
    failures=$((failures + 1))
  fi
done
echo "control-c: $(basename "$exe"): $interrupted of $rounds runs interrupted, $failures failures"
[ "$failures" -eq 0 ] && [ "$interrupted" -gt 0 ]
