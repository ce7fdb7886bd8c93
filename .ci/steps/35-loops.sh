#!/usr/bin/env bash
# The sh loops of README.md and the manual page that convert every area, run as a sysop runs
# them: in a folder of three listings, one of whose area folders is missing. Each area with a
# folder gets the FILES.BBS a single run writes; the one without is named, and standard error
# says why; the loop that checks first holds back the area whose check finds something. (The
# cmd loop is run under Wine by 40-windows.sh.)
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
source .ci/lib.sh

fail() {
  echo "loop check: $*" >&2
  exit 1
}

command -v groff >/dev/null || need_packages groff-base
command -v man >/dev/null || need_packages man-db

# The program the loops run, from the build tree of the test workflow.
cmake --preset default >/dev/null
cmake --build build --target brevor >/dev/null
bin=$(mktemp -d /tmp/brevor-loops-bin-XXXXXX)
work=$(mktemp -d /tmp/brevor-loops-XXXXXX)
trap 'rm -rf "$work" "$bin"' EXIT
ln -s "$repo/build/brevor" "$bin/brevor"

# The lines of the first ```sh block of README.md that holds "for d in DIR*".
readme_loop() {
  awk '/^```sh$/ { block = ""; inside = 1; next }
       inside && /^```$/ { if (block ~ /for d in DIR\*/) { printf "%s", block; exit } inside = 0 }
       inside { block = block $0 "\n" }' README.md
}
# The example of the manual page that checks before it converts, as the page shows it.
manual_loop() {
  MANWIDTH=200 man -l docs/brevor.1 2>/dev/null |
    awk '/^ +cd \/srv\/bbs$/ { block = ""; inside = 1 }
         inside { block = block $0 "\n" }
         inside && /^ +done$/ { if (block ~ /--check/) { printf "%s", block; exit } inside = 0 }' |
    sed 's/^ \{14\}//'
}

# /srv/bbs of the loops: DIR1 and DIR3 are the example listing (a header, an entry without a
# description), DIR2 an untidy one whose check finds a file whose name has no period;
# areas/DIR2 is missing.
setup() {
  rm -rf "$work/srv"
  mkdir -p "$work/srv/bbs/areas/DIR1" "$work/srv/bbs/areas/DIR3"
  cp examples/sample.dir "$work/srv/bbs/DIR1"
  cp examples/sample.dir "$work/srv/bbs/DIR3"
  printf 'FIRST.ZIP        1234  01-02-95  The first file\r\nREADME           2048  10-01-92  Read this first\r\n' \
    >"$work/srv/bbs/DIR2"
}

"$repo/build/brevor" examples/sample.dir "$work/expected.bbs" 249 >/dev/null
"$repo/build/brevor" --keep-empty examples/sample.dir "$work/kept.bbs" 249 >/dev/null
[ -s "$work/expected.bbs" ] && ! cmp -s "$work/expected.bbs" "$work/kept.bbs" ||
  fail "the example listing has no entry that --keep-empty adds"

loop=$(readme_loop)
grep -q 'brevor "$d" .* 249 > /dev/null || echo "failed: $d"' <<<"$loop" ||
  fail "README.md shows no loop over the areas: $loop"
setup
(cd "$work" && PATH=$bin:$PATH sh -c "$(sed 's|/srv/bbs|'"$work"'/srv/bbs|' <<<"$loop")") \
  >"$work/out" 2>"$work/err" || fail "the README loop exited with $?"
[ "$(cat "$work/out")" = "failed: DIR2" ] || fail "the README loop printed: $(cat "$work/out")"
grep -q '^brevor: areas/DIR2/FILES.BBS: No such file or directory$' "$work/err" ||
  fail "standard error does not say why DIR2 failed: $(cat "$work/err")"
for d in DIR1 DIR3; do
  cmp "$work/srv/bbs/areas/$d/FILES.BBS" "$work/expected.bbs" ||
    fail "the README loop made another FILES.BBS of $d"
done
echo "loop check: the loop of README.md converts every area and names the one that failed"

loop=$(manual_loop)
grep -q -- '--check' <<<"$loop" || fail "the manual page shows no loop that checks first"
setup
mkdir "$work/srv/bbs/areas/DIR2"
(cd "$work" && PATH=$bin:$PATH sh -c "$(sed 's|/srv/bbs|'"$work"'/srv/bbs|' <<<"$loop")") \
  >"$work/out" 2>"$work/err" || fail "the manual page's loop exited with $?"
[ "$(cat "$work/out")" = "held back: DIR2 (see areas/DIR2/CHECK.TXT)" ] ||
  fail "the manual page's loop printed: $(cat "$work/out")"
[ ! -e "$work/srv/bbs/areas/DIR2/FILES.BBS" ] || fail "the area held back got a FILES.BBS"
grep -q '^DIR2:2: entry without period: README ' "$work/srv/bbs/areas/DIR2/CHECK.TXT" ||
  fail "CHECK.TXT does not hold the finding: $(cat "$work/srv/bbs/areas/DIR2/CHECK.TXT")"
for d in DIR1 DIR3; do
  cmp "$work/srv/bbs/areas/$d/FILES.BBS" "$work/kept.bbs" ||
    fail "the manual page's loop made another FILES.BBS of $d"
done
echo "loop check: the manual page's loop converts the areas whose check finds no file taken amiss"
