#!/usr/bin/env bash
# Every tracked C++ and C source (the program, its tests and test helpers, the fuzz targets and
# the benchmarks) is laid out as .clang-format says, by the clang-format of Debian 12 (14): other
# versions lay some constructs out differently. A file that is not fails the step, by name and
# with the change; `clang-format-14 -i FILE` makes it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

fail() {
  echo "format check: $*" >&2
  exit 1
}

command -v clang-format-14 >/dev/null || need_packages clang-format-14
format=clang-format-14

files=()
while IFS= read -r -d '' file; do
  # A file deleted in the work tree but not yet in the index is no longer there to check.
  [ -e "$file" ] && files+=("$file")
done < <(git ls-files -z -- \
  'src/*.cc' 'src/*.h' 'src/*.c' 'tests/*.cc' 'tests/*.h' 'tests/*.c' \
  'testing/*.cc' 'testing/*.h' 'testing/*.c' 'fuzz/*.cc' 'fuzz/*.h' 'fuzz/*.c' \
  'benchmarks/*.cc' 'benchmarks/*.h' 'benchmarks/*.c')
[ ${#files[@]} -gt 0 ] || fail "no tracked source found"

work=$(mktemp -d /tmp/brevor-format-XXXXXX)
trap 'rm -rf "$work"' EXIT

unformatted=()
for file in "${files[@]}"; do
  "$format" --style=file "$file" >"$work/formatted" || fail "clang-format failed on $file"
  if ! cmp -s "$work/formatted" "$file"; then
    unformatted+=("$file")
    echo "---- $file, as clang-format lays it out:"
    diff -u --label "$file" --label "$file (formatted)" "$file" "$work/formatted" |
      head -n 40 || true
  fi
done
[ ${#unformatted[@]} -eq 0 ] ||
  fail "${#unformatted[@]} of ${#files[@]} files are not laid out as .clang-format says:" \
    "${unformatted[*]}"
echo "format check: ${#files[@]} files laid out as .clang-format says ($($format --version))"
