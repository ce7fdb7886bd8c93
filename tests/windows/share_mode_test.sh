#!/usr/bin/env bash
# Share modes of brevor.exe against a second program, under Wine:
#   share_mode_test.sh BREVOR_EXE SHARE_PEER_EXE
# WINE names the loader (wine64 by default); WINEPREFIX must name a booted prefix.
# A file that another program holds open for writing is refused with 32 "File Is Already
# Locked", as input and as output, and a held output is not emptied; while brevor runs, other
# programs may read its files but not write them.
set -euo pipefail
export LC_ALL=C

brevor=$(realpath "$1")
peer=$(realpath "$2")
wine=${WINE:-wine64}
data=$(realpath "$(dirname "$0")/../data/e2e")

work=$(mktemp -d /tmp/brevor-share-XXXXXX)
peer_pid=
brevor_pid=
cleanup() {
  for pid in $peer_pid $brevor_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

checks=0
failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

# The peer holds $1 open for writing until release.
hold() {
  rm -f ready
  "$wine" "$peer" hold "$1" ready 60 </dev/null &
  peer_pid=$!
  for _ in $(seq 300); do
    [ -e ready ] && return 0
    kill -0 "$peer_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "share_peer could not hold $1"
  exit 1
}

release() {
  kill "$peer_pid" 2>/dev/null || true
  wait "$peer_pid" 2>/dev/null || true
  peer_pid=
}

# Runs brevor.exe input.dir held.bbs: its exit status in status, its console in console.out.
run_brevor() {
  status=0
  "$wine" "$brevor" input.dir held.bbs </dev/null >console.out || status=$?
}

# The console of a run refused at the open of NAME.
refused_console() {
  printf 'Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n'
  printf 'Converting INPUT.DIR to HELD.BBS.\r\n'
  printf 'Error Opening %s %-80s\r\n' "$1" "File Is Already Locked"
}

same_bytes() { cmp "$1" "$2"; }

cp "$data/sortit/input.dir" input.dir

# The output is held: refused, and what the peer has in it stays.
printf 'HELD.ZIP  an older listing\r\n' >held.bbs
cp held.bbs held.before
hold held.bbs
run_brevor
check "output held: exit status $status, expected 1" test "$status" = 1
check "output held: console" same_bytes console.out <(refused_console HELD.BBS)
check "output held: the held file was changed" same_bytes held.bbs held.before
release

# Let go, the same file takes the listing.
run_brevor
check "output released: exit status $status, expected 0" test "$status" = 0
check "output released: listing" same_bytes held.bbs "$data/sortit_default_length/expected.out"

# The input is held: refused before the output is touched.
rm -f held.bbs
hold input.dir
run_brevor
check "input held: exit status $status, expected 1" test "$status" = 1
check "input held: console" same_bytes console.out <(refused_console INPUT.DIR)
check "input held: the output was created" test ! -e held.bbs
release

# A listing that may only be read (the read-only attribute) converts like any other, and while
# another program holds it for writing it is refused as before.
cp "$data/sortit/input.dir" input.dir
chmod 444 input.dir
rm -f held.bbs
run_brevor
check "read-only input: exit status $status, expected 0" test "$status" = 0
check "read-only input: listing" same_bytes held.bbs "$data/sortit_default_length/expected.out"
check "read-only input: the input was changed" same_bytes input.dir "$data/sortit/input.dir"
chmod 644 input.dir

# While brevor runs, its files are readable but not writable for others. A console that is
# not read stops the run in its middle: once the first meter line is out, both files are
# open, and they stay open until the console is drained.
for i in $(seq 20000); do
  printf 'F%05d.ZIP           1  01-01-95  Entry number %d\r\n' "$i" "$i"
done >big.dir
mkfifo meter
"$wine" "$brevor" big.dir big.bbs </dev/null >meter &
brevor_pid=$!
exec 3<meter
IFS= read -r -d '%' -u 3 _
check "brevor running: input" "$wine" "$peer" try big.dir
check "brevor running: output" "$wine" "$peer" try big.bbs
cat <&3 >/dev/null
exec 3<&-
status=0
wait "$brevor_pid" || status=$?
brevor_pid=
check "brevor running: exit status $status, expected 0" test "$status" = 0
check "brevor running: all entries written" test "$(wc -l <big.bbs)" = 20000

echo "share modes: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
