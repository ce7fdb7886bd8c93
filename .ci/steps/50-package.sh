#!/usr/bin/env bash
# The Debian package as a user gets it: the source package and the binary ones built from
# debian/ by dpkg-buildpackage (the test suite runs in the build), built once more elsewhere to
# the same bytes, checked by lintian, tested installed by its autopkgtest, then its manual page
# found by man.
set -euo pipefail
cd "$(dirname "$0")/../.."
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

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)

need_packages dpkg-dev lintian autopkgtest man-db groff-base
# What debian/control's Build-Depends name (debhelper among them).
if ! dpkg-checkbuilddeps 2>/dev/null; then
  echo "installing the build dependencies of debian/control"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q </dev/null ||
    echo "apt-get update failed; trying the cached package lists"
  "${as_root[@]}" apt-get build-dep -y -q --no-install-recommends ./ </dev/null
fi

# The manual page renders, without a single formatter warning.
warnings=$(MANWIDTH=80 man --warnings -l docs/brevor.1 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "docs/brevor.1 gives warnings: $warnings"
MANWIDTH=80 man -l docs/brevor.1 | grep -q '^EXIT STATUS' || fail "docs/brevor.1 does not render"

work=$(mktemp -d /tmp/brevor-package-XXXXXX)

# copy_tree DIR: the work tree as a commit of it all would hold it (tracked files as they are
# now, new files that .gitignore does not leave out), without its build trees.
copy_tree() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [ -e "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf - | tar -xf - -C "$1"
}

# build DIR LOG ARGS...: dpkg-buildpackage in DIR, its output in LOG (shown whole when it
# fails: a failed test's output stands far from the end); the packages land in DIR's parent.
build() {
  local dir=$1 log=$2
  shift 2
  if ! (cd "$dir" && dpkg-buildpackage -us -uc "$@") >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    fail "dpkg-buildpackage -us -uc${*:+ $*} failed in $dir"
  fi
}

# The source package and the binary ones, the test suite run in the build.
copy_tree "$work/one/brevor"
build "$work/one/brevor" "$work/one.log"
grep -E '^[0-9]+% tests passed' "$work/one.log" || fail "the package build ran no test"
changes=("$work"/one/brevor_*.changes)
[ ${#changes[@]} -eq 1 ] && [ -f "${changes[0]}" ] || fail "expected one .changes: ${changes[*]}"
changes=${changes[0]}
debs=("$work"/one/*.deb)
deb=$work/one/brevor_$(dpkg-parsechangelog -SVersion)_$(dpkg-architecture -qDEB_HOST_ARCH).deb
[ -f "$deb" ] || fail "no $deb among ${debs[*]}"
dpkg-deb -I "$deb"
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/brevor usr/share/man/man1/brevor.1.gz usr/share/doc/brevor/copyright \
  usr/share/doc/brevor/changelog.gz usr/share/doc/brevor/examples/sample.dir; do
  grep -q " \./$file\$" <<<"$contents" || fail "no /$file in $deb"
done

# Reproducible: another tree, under another name, built later and without the tests, gives the
# same bytes; every file has the time of the changelog's entry (or SOURCE_DATE_EPOCH, if set).
copy_tree "$work/two/brevor-again"
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
  build "$work/two/brevor-again" "$work/two.log" -b
for one in "${debs[@]}"; do
  cmp "$one" "$work/two/${one##*/}" || fail "two builds of one tree give different ${one##*/}"
done
epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -STimestamp)}
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
other_times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | grep -vF " $stamp ") ||
  true
[ -z "$other_times" ] || fail "files not dated $stamp: $other_times"
echo "package check: two builds give the same ${#debs[@]} packages, dated $stamp"

# The program: no compilers' names and versions, and the shared C++ runtime its package
# depends on.
dpkg-deb -x "$deb" "$work/root"
sections=$(readelf -SW "$work/root/usr/bin/brevor")
grep -q ' \.text ' <<<"$sections" || fail "readelf lists no sections of the packaged program"
if grep -q ' \.comment ' <<<"$sections"; then fail "the packaged program has a .comment section"; fi
readelf -dW "$work/root/usr/bin/brevor" | grep -q 'NEEDED.*\[libstdc++\.so\.6\]' ||
  fail "the packaged program does not load libstdc++"
dpkg-deb -f "$deb" Depends | grep -q 'libstdc++6' || fail "the package does not depend on libstdc++6"

# What Debian's own checks say of the source and the binaries: nothing at all, pedantic and
# informational tags included; each tag that must stay has an override that says why.
lintian_root=()
[ "$(id -u)" -ne 0 ] || lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error,warning,info,pedantic --pedantic --display-info \
  "$changes" </dev/null || fail "lintian finds fault with $changes"
echo "package check: lintian finds nothing in $(basename "$changes")"

# Leave the machine as found when it did not have the package before.
if ! dpkg-query -W -f='${Status}' brevor 2>/dev/null | grep -q 'ok installed'; then
  remove_package=true
fi
# debian/tests on this machine: the package installed, the example converted from PATH.
"${as_root[@]}" autopkgtest "$changes" -- null </dev/null ||
  fail "the autopkgtest of debian/tests fails"
# Slim images tell dpkg to leave manual pages out; this package's page must still land.
"${as_root[@]}" dpkg --path-include='/usr/share/man/man1/brevor.1*' -i "$deb" </dev/null

page=$(man -w brevor) || fail "man -w brevor finds nothing"
case "$page" in
  /usr/share/man/man1/brevor.1*) ;;
  *) fail "man -w brevor gives $page" ;;
esac
# The installed page is this checkout's, as man shows it. Formatted from the file man finds,
# not from man's cache of formatted pages: the package dates its files to its changelog, so a
# page formatted by an earlier install looks newer than this one.
[ "$(MANWIDTH=80 man -l "$page" 2>&1)" = "$(MANWIDTH=80 man -l docs/brevor.1 2>&1)" ] ||
  fail "man brevor shows another page than docs/brevor.1"
echo "package check: $(basename "$deb") installed; its autopkgtest passes, its manual page shows"
