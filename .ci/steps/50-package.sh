#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack in a fresh tree, checked by lintian,
# installed with dpkg, then the program run from PATH on the example listing and its manual
# page found by man.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
source .ci/lib.sh

fail() {
  echo "package check: $*" >&2
  exit 1
}

work=""
remove_package=false
cleanup() {
  [ -z "$work" ] || rm -rf "$work"
  if $remove_package; then "${as_root[@]}" dpkg -r brevor </dev/null >/dev/null || true; fi
}
trap cleanup EXIT

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)  # the package's dependencies
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)
command -v lintian >/dev/null || need+=(lintian)
need_packages "${need[@]}"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)

# The manual page renders, without a single formatter warning.
warnings=$(MANWIDTH=80 man --warnings -l docs/brevor.1 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "docs/brevor.1 gives warnings: $warnings"
MANWIDTH=80 man -l docs/brevor.1 | grep -q '^EXIT STATUS' || fail "docs/brevor.1 does not render"

# build_package TREE: the package built by CPack in a fresh build tree; prints its path.
build_package() {
  local tree=$1 debs
  rm -rf "$tree"
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DBREVOR_TESTS=OFF >&2
  cmake --build "$tree" >&2
  (cd "$tree" && cpack -G DEB) >&2
  debs=("$tree"/brevor_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
  echo "${debs[0]}"
}

build=build-deb
deb=$(build_package "$build")
dpkg-deb -I "$deb"
contents=$(dpkg-deb -c "$deb")
grep -q ' \./usr/bin/brevor$' <<<"$contents" || fail "no /usr/bin/brevor in $deb"
grep -q ' \./usr/share/man/man1/brevor\.1\.gz$' <<<"$contents" || fail "no manual page in $deb"
grep -q ' \./usr/share/doc/brevor/copyright$' <<<"$contents" || fail "no copyright file in $deb"

# Reproducible: another tree, built and packed later, gives the same bytes, and every file has
# the time of the last commit (or SOURCE_DATE_EPOCH, where CI sets it).
again=$(build_package build-deb-again)
cmp "$deb" "$again" || fail "two builds of one commit give different packages"
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
other_times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | grep -vF " $stamp ") ||
  true
[ -z "$other_times" ] || fail "files not dated $stamp: $other_times"
echo "package check: two builds give the same bytes ($(stat -c %s "$deb") bytes), dated $stamp"
work=$(mktemp -d)
dpkg-deb -x "$deb" "$work/root"
sections=$(readelf -SW "$work/root/usr/bin/brevor")
grep -q ' \.text ' <<<"$sections" || fail "readelf lists no sections of the packaged program"
if grep -q ' \.comment ' <<<"$sections"; then fail "the packaged program has a .comment section"; fi
rm -rf "$work/root"
# What Debian's own checks say of it: no error and no warning.
lintian_root=()
[ "$(id -u)" -ne 0 ] || lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on warning "$deb" </dev/null || fail "lintian finds fault with $deb"

# Leave the machine as found when it did not have the package before.
if ! dpkg-query -W -f='${Status}' brevor 2>/dev/null | grep -q 'ok installed'; then
  remove_package=true
fi
# Slim images tell dpkg to leave manual pages out; this package's page must still land.
"${as_root[@]}" dpkg --path-include='/usr/share/man/man1/brevor.1*' -i "$deb" </dev/null

[ "$(command -v brevor)" = /usr/bin/brevor ] || fail "brevor from PATH is $(command -v brevor)"
cp examples/sample.dir "$work/"
status=0
(cd "$work" && brevor sample.dir sample.bbs >console.out </dev/null) || status=$?
[ "$status" -eq 0 ] || fail "brevor exited with $status"
[ -s "$work/sample.bbs" ] || fail "brevor wrote no sample.bbs"
# Every line a FILES.BBS entry ending in CR LF, and the same lines the freshly built program writes.
if LC_ALL=C grep -qv $'\r$' "$work/sample.bbs"; then fail "a line of sample.bbs lacks its CR"; fi
[ "$(tail -c 2 "$work/sample.bbs" | od -An -tx1 | tr -d ' \n')" = 0d0a ] ||
  fail "sample.bbs does not end with CR LF"
(cd "$work" && "$repo/$build/brevor" sample.dir built.bbs >/dev/null </dev/null)
cmp "$work/sample.bbs" "$work/built.bbs" || fail "the installed program converts differently"
# Redirected, the console shows the run and ends with the closing percentage line alone.
grep -q $'^Converting SAMPLE.DIR to SAMPLE.BBS.\r$' "$work/console.out" ||
  fail "no announcing line on the console"
tail_bytes=$(tail -c 58 "$work/console.out" | od -An -tx1 | tr -d ' \n')
expected=$(printf '100%%%53s\r' '' | od -An -tx1 | tr -d ' \n')
[ "$tail_bytes" = "$expected" ] || fail "console output ends with bytes $tail_bytes"

page=$(man -w brevor) || fail "man -w brevor finds nothing"
case "$page" in
  /usr/share/man/man1/brevor.1*) ;;
  *) fail "man -w brevor gives $page" ;;
esac
MANWIDTH=80 man brevor 2>/dev/null | grep -q 'brevor input output \[linelength\]' ||
  fail "man brevor does not show the synopsis"
echo "package check: $deb installed; brevor and its manual page work"
