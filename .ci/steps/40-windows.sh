#!/usr/bin/env bash
# The native Windows build: brevor.exe cross-built with mingw-w64, checked to need no DLL
# beyond the system's, then run under Wine against the end-to-end golden files (the same ones
# the Linux build meets) and against a second program for the share modes.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
source .ci/lib.sh

fail() {
  echo "windows check: $*" >&2
  exit 1
}

find_wine() {
  local candidate
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" \
    "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

need=()
command -v x86_64-w64-mingw32-g++ >/dev/null || need+=(g++-mingw-w64-x86-64)
# Wine's recommendations (32-bit Wine, fonts, desktop parts), which need_packages leaves out,
# are not needed for a 64-bit console program.
find_wine >/dev/null || need+=(wine64)
need_packages "${need[@]}"
wine=$(find_wine) || fail "no Wine loader after installing wine64"

work=$(mktemp -d /tmp/brevor-windows-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine")/wineserver
command -v "$wineserver" >/dev/null || wineserver=$(command -v wineserver || echo true)
cleanup() {
  # This prefix's server only; it would linger a few seconds after its last program.
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The Windows program, as the README builds it.
rm -rf build-windows
cmake --workflow --preset windows
exe=$repo/build-windows/brevor.exe
[ -f "$exe" ] || fail "build-windows/brevor.exe was not built"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "brevor.exe imports: $(echo $dlls)"
while read -r dll; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
    *) fail "brevor.exe needs $dll, which Windows does not bring" ;;
  esac
done <<<"$dlls"

# The test binary of the Linux build runs the golden cases; here it starts brevor.exe.
rm -rf build-wintest
cmake -S . -B build-wintest -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-wintest --target brevor_tests

"$wine" wineboot -i </dev/null >"$work/wineboot.log" 2>&1 ||
  { cat "$work/wineboot.log"; fail "wineboot could not set up a prefix"; }

wrapper=$work/brevor-under-wine
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$exe" >"$wrapper"
chmod +x "$wrapper"
BREVOR_TEST_PROGRAM=$wrapper build-wintest/brevor_tests \
  --gtest_filter='Listings/GoldenTest.*:ConversionRun.*' </dev/null

x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -Werror -static -o "$work/share_peer.exe" \
  tests/windows/share_peer.c
WINE=$wine bash tests/windows/share_mode_test.sh "$exe" "$work/share_peer.exe" </dev/null
