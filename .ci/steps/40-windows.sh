#!/usr/bin/env bash
# The Windows archive as a sysop downloads it: brevor-VERSION-win64.zip made by the
# windows-release workflow and unpacked into its folder brevor-VERSION; its texts (the manual
# as Windows has it) and its stripped brevor.exe with a version resource checked; that
# brevor.exe checked to need no DLL beyond the system's, then run under Wine on the example
# listing (against what the Linux build writes), the batch files of README.TXT, against the
# end-to-end golden files (the same ones the Linux build meets) and against a second program for
# the share modes.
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
command -v groff >/dev/null || need+=(groff-base)  # MANUAL.TXT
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

# The archive, as the README makes it.
rm -rf build-windows
cmake --workflow --preset windows-release
zips=(build-windows/brevor-*-win64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "expected one archive, found: ${zips[*]}"
zip=$repo/${zips[0]}
version=${zip##*/brevor-}
version=${version%-win64.zip}
unpacked=$work/unpacked
mkdir "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
# One folder of the version's name, so that unpacking it beside another version mixes nothing.
top=$(cd "$unpacked" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | tr '\n' ' ')
[ "$top" = "brevor-$version " ] || fail "the archive unpacks into $top, not brevor-$version alone"
unpacked=$unpacked/brevor-$version
files=$(cd "$unpacked" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$files" = "LICENSE.TXT MANUAL.TXT README.TXT brevor.exe " ] ||
  fail "the archive holds $files"
exe=$unpacked/brevor.exe

# The texts, for Notepad: every line ends with CR LF, the last one too.
for text in README.TXT LICENSE.TXT MANUAL.TXT; do
  [ -s "$unpacked/$text" ] || fail "$text is empty"
  if LC_ALL=C grep -qv $'\r$' "$unpacked/$text"; then fail "a line of $text lacks its CR"; fi
  [ "$(tail -c 2 "$unpacked/$text" | od -An -tx1 | tr -d ' \n')" = 0d0a ] ||
    fail "$text does not end with CR LF"
  if LC_ALL=C grep -q $'[^\r -~]' "$unpacked/$text"; then fail "$text is not plain ASCII"; fi
done
tr -d '\r' <"$unpacked/LICENSE.TXT" | cmp - LICENSE || fail "LICENSE.TXT is not LICENSE"
grep -q "^Version $version\.\$" <(tr -d '\r' <"$unpacked/README.TXT") ||
  fail "README.TXT does not name version $version"
if grep -q '@[A-Z_]*@' "$unpacked/README.TXT"; then fail "README.TXT has unfilled fields"; fi
for heading in SYNOPSIS PARAMETERS 'CHECKING A LISTING' 'EXIT STATUS' LIMITS; do
  grep -q "^$heading"$'\r$' "$unpacked/MANUAL.TXT" || fail "MANUAL.TXT has no $heading"
done
# The manual as Windows has it: nothing of what only Linux has, and the names spelt in ASCII.
for linux in cron flock LC_ALL /proc /dev/ SIGPIPE; do
  if grep -q -- "$linux" "$unpacked/MANUAL.TXT"; then fail "MANUAL.TXT speaks of $linux"; fi
done
grep -q 'ENiGMA 1/2' "$unpacked/MANUAL.TXT" || fail "MANUAL.TXT does not name ENiGMA 1/2"
grep -q 'FOR %%F IN (DIR\*) DO' "$unpacked/MANUAL.TXT" || fail "MANUAL.TXT has no cmd loop"

# Stripped: no symbol table and no debugging sections, unlike the program in the build tree.
symbols=$(x86_64-w64-mingw32-objdump -t "$exe" | sed -n '/^SYMBOL TABLE:/,$p' | sed 1d)
[ "$symbols" = "no symbols" ] || fail "brevor.exe has a symbol table"
if x86_64-w64-mingw32-objdump -h "$exe" | grep -q ' \.debug'; then
  fail "brevor.exe has debugging sections"
fi
echo "brevor.exe: $(stat -c %s "$exe") bytes, $(stat -c %s build-windows/brevor.exe) in the build tree"
# The version resource names the product and the version the archive is named by.
resource=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$exe")
for value in '"ProductName", "Brevor"' "\"ProductVersion\", \"$version\"" \
  "\"FileVersion\", \"$version\""; do
  grep -qF "VALUE $value" <<<"$resource" || fail "the version resource lacks $value"
done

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

# The unpacked program converts the example listing to the very bytes the Linux build writes,
# with the same console output.
[ "$("$wine" "$exe" --version </dev/null | head -n 1)" = "brevor $version"$'\r' ] ||
  fail "brevor.exe --version does not show version $version"
run=$work/run
mkdir -p "$run/windows" "$run/linux"
cp examples/sample.dir "$run/windows/"
cp examples/sample.dir "$run/linux/"
status=0
(cd "$run/windows" && "$wine" "$exe" sample.dir sample.bbs >console.out </dev/null) || status=$?
[ "$status" -eq 0 ] || fail "brevor.exe exited with $status on the example listing"
(cd "$run/linux" && "$repo/build-wintest/brevor" sample.dir sample.bbs >console.out </dev/null)
cmp "$run/windows/sample.bbs" "$run/linux/sample.bbs" ||
  fail "brevor.exe converts the example listing differently"
cmp "$run/windows/console.out" "$run/linux/console.out" ||
  fail "brevor.exe shows another console output"
echo "windows check: the unpacked brevor.exe writes the same $(stat -c %s "$run/linux/sample.bbs")" \
  "bytes as the Linux build, exit status 0"

# The batch file of README.TXT, started as its Task Scheduler entry starts it, in C:\PCB of
# the Wine prefix: it makes FILES.BBS, and its exit status tells when it could not.
pcb=$WINEPREFIX/drive_c/PCB
mkdir "$pcb"
cp "$exe" "$pcb/"
cp examples/sample.dir "$pcb/DIR1"
# The batch file NAME of README.TXT: its lines from the first "@echo off" after the line that
# introduces it, to its last line, as the batch file it shows.
batch_file() {
  tr -d '\r' <"$unpacked/README.TXT" |
    awk -v name="$1" -v last="$2" 'index($0, name) { found = 1 }
      found && /^  @echo off$/ { inside = 1 }
      inside { sub(/^  /, ""); print; if ($0 == last) exit }' |
    sed 's/$/\r/'
}
batch_file 'MAKEBBS.BAT' 'exit /b 1' >"$pcb/MAKEBBS.BAT"
grep -q $'^brevor .* 2> MAKEBBS.ERR\r$' "$pcb/MAKEBBS.BAT" ||
  fail "README.TXT shows no batch file that runs brevor with its error output in MAKEBBS.ERR"
status=0
"$wine" cmd.exe /c 'C:\PCB\MAKEBBS.BAT' </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the batch file of README.TXT exited with $status"
(cd "$run/linux" && "$repo/build-wintest/brevor" sample.dir files80.bbs 80 >/dev/null </dev/null)
cmp "$pcb/FILES.BBS" "$run/linux/files80.bbs" || fail "the batch file made another FILES.BBS"
[ ! -s "$pcb/MAKEBBS.ERR" ] || fail "MAKEBBS.ERR holds $(cat "$pcb/MAKEBBS.ERR") after a run that worked"
rm "$pcb/DIR1"
status=0
"$wine" cmd.exe /c 'C:\PCB\MAKEBBS.BAT' </dev/null >"$work/makebbs.out" || status=$?
[ "$status" -eq 1 ] || fail "the batch file of README.TXT exited with $status without DIR1"
grep -q $'^Error Opening DIR1 File Not Found' "$pcb/MAKEBBS.LOG" ||
  fail "MAKEBBS.LOG does not hold the console's failure line"
grep -q $'^brevor: DIR1: .' "$pcb/MAKEBBS.ERR" ||
  fail "MAKEBBS.ERR does not say why: $(cat "$pcb/MAKEBBS.ERR")"
grep -q $'^brevor: DIR1: .' "$work/makebbs.out" || fail "the batch file does not show why"
echo "windows check: the batch file of README.TXT makes FILES.BBS, and tells why when it cannot:" \
  "$(tr -d '\r' <"$pcb/MAKEBBS.ERR")"

# The cmd loop of README.TXT over every area: DIR1 and DIR2 with their folders under AREAS,
# DIR3 without one, which the loop names.
batch_file 'AREAS.BAT' ')' >"$pcb/AREAS.BAT"
grep -q $'^FOR %%F IN (DIR\\*) DO (\r$' "$pcb/AREAS.BAT" || fail "README.TXT shows no cmd loop"
for d in DIR1 DIR2 DIR3; do cp examples/sample.dir "$pcb/$d"; done
mkdir -p "$pcb/AREAS/DIR1" "$pcb/AREAS/DIR2"
"$wine" cmd.exe /c 'C:\PCB\AREAS.BAT' </dev/null >"$work/areas.out" 2>"$work/areas.err" || true
[ "$(tr -d '\r' <"$work/areas.out")" = "failed: DIR3" ] ||
  fail "the cmd loop of README.TXT printed: $(cat "$work/areas.out")"
(cd "$run/linux" && "$repo/build-wintest/brevor" sample.dir files249.bbs 249 >/dev/null </dev/null)
for d in DIR1 DIR2; do
  cmp "$pcb/AREAS/$d/FILES.BBS" "$run/linux/files249.bbs" ||
    fail "the cmd loop of README.TXT made another FILES.BBS of $d"
done
echo "windows check: the cmd loop of README.TXT converts every area and names the one it cannot"

# The cases of the built program, by the unpacked brevor.exe and by the same program held to one
# thread and to two whatever the listing's size (a run takes a second thread for a listing of
# 64 KiB or more): byte for byte what the Linux build's golden files and fault tests hold. The
# fault tests that read standard error, or that rest on POSIX rules, run on Linux alone: Wine
# gives the files it hands over no identity, so standard error reads as standard output there.
cmake --build build-windows --target brevor_one_thread brevor_two_threads
cases='Listings/GoldenTest.*:ConversionRun.*:CheckRun.*:RunFault.ConsoleReaderGone*'
cases+=':RunFault.NamesAreTakenLiterally'
cases+=':RunFault.TheListingIsNeverOpenedForWriting:RunFault.AnEntryLineOfAnyLength*'
cases+=':RunFault.AListingOfEveryByteValue:RunFault.AnInputThatGrowsWhileRead*'
cases+=':RunFault.QueueOverflowEndsTheRunKeepingEarlierEntries'
for program in "$exe" build-windows/brevor_one_thread.exe build-windows/brevor_two_threads.exe; do
  wrapper=$work/brevor-under-wine
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$(realpath "$program")" >"$wrapper"
  chmod +x "$wrapper"
  echo "windows check: the cases of the built program by $(basename "$program")"
  # Wine starts a program in seconds rather than milliseconds: a run is hung only after two
  # minutes.
  BREVOR_TEST_PROGRAM=$wrapper BREVOR_PROGRAM_DEADLINE=120 build-wintest/brevor_tests \
    --gtest_filter="$cases" </dev/null
done

# Ctrl+C in the middle of a long listing, on one thread and on two: the line being written
# is finished first.
for program in build-windows/brevor_one_thread.exe build-windows/brevor_two_threads.exe; do
  WINE=$wine bash tests/windows/control_c_test.sh "$program" build-wintest/brevor 10 </dev/null
done

x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -Werror -static -o "$work/share_peer.exe" \
  tests/windows/share_peer.c
WINE=$wine bash tests/windows/share_mode_test.sh "$exe" "$work/share_peer.exe" </dev/null
