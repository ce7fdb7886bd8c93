#!/usr/bin/env bash
# clang-tidy (Debian 12's, 14) with the checks of .clang-tidy over every source the build
# compiles on Linux: the program, its tests and test helpers, the benchmarks and the fuzz
# targets, as the compile database of a build tree of its own lists them. Any finding, a
# compiler warning among them, fails the step and is shown where it was found.
#
# The tree is configured, not built (nothing the sources include is generated). It is compiled
# with clang, so that the database holds only flags clang takes, which also lets it hold the
# fuzz targets; and without NDEBUG, so that the conditions of asserts are read too.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

fail() {
  echo "tidy check: $*" >&2
  exit 1
}

need=()
command -v clang-tidy-14 >/dev/null || need+=(clang-tidy-14)
command -v clang++ >/dev/null || need+=(clang)
command -v python3 >/dev/null || need+=(python3)
# The benchmark that needs Google Benchmark is left out of a tree without it.
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
need_packages "${need[@]}"

rm -rf build-tidy
cmake --preset default -B build-tidy -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DBREVOR_BENCHMARKS=ON -DBREVOR_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

work=$(mktemp -d /tmp/brevor-tidy-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 -c '
import json, sys
for entry in json.load(open(sys.argv[1])):
    sys.stdout.write(entry["file"] + "\0")
' build-tidy/compile_commands.json >"$work/files"
count=$(tr -cd '\0' <"$work/files" | wc -c)
[ "$count" -gt 0 ] || fail "build-tidy/compile_commands.json lists no source"

# One clang-tidy per source, as many at once as there are processors; each writes a log of its
# own, so that the findings of one source stay together.
export work
# shellcheck disable=SC2016  # expanded by the shell xargs starts
xargs -0 -P "$(nproc)" -n 1 bash -c '
  log=$work/$(printf %s "$1" | tr / _).log
  clang-tidy-14 -p build-tidy --quiet --warnings-as-errors="*" "$1" >"$log" 2>&1 ||
    printf "%s\n" "$1" >>"$work/failed"
' _ <"$work/files"

if [ -s "$work/failed" ]; then
  sort -o "$work/failed" "$work/failed"
  while IFS= read -r file; do
    echo "---- clang-tidy $file"
    grep -v -E '^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$' \
      "$work/$(printf %s "$file" | tr / _).log" || true
  done <"$work/failed"
  echo "---- the findings, each once (a header's are found from every source that includes it):"
  cat "$work"/*.log | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true
  fail "findings in $(wc -l <"$work/failed") of $count sources"
fi
echo "tidy check: $count sources without a finding"
