#!/usr/bin/env bash
# Every libFuzzer target of fuzz/, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs for about a minute from its seed corpus, and so does each
# target whose code runs on two threads built under ThreadSanitizer (all of them at once). A
# crash, a sanitizer finding, a broken rule, a hang or running out of memory fails the step,
# and the input that caused it is shown for reproducing it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

seconds=${BREVOR_FUZZ_SECONDS:-60}

fail() {
  echo "fuzz check: $*" >&2
  exit 1
}

need=()
command -v clang++ >/dev/null || need+=(clang)
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
  need+=(libclang-rt-14-dev)
need_packages "${need[@]}"

rm -rf build-fuzz build-fuzz-tsan
cmake --workflow --preset fuzz
cmake --workflow --preset fuzz-tsan

work=$(mktemp -d /tmp/brevor-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Each run is a tree and a target: every target in build-fuzz, and those that the
# ThreadSanitizer tree builds in build-fuzz-tsan.
runs=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  [ -x "build-fuzz/fuzz/fuzz_$target" ] || fail "fuzz/corpus/$target has no target in build-fuzz"
  runs+=("build-fuzz:$target")
  [ ! -x "build-fuzz-tsan/fuzz/fuzz_$target" ] || runs+=("build-fuzz-tsan:$target")
done
[ ${#runs[@]} -gt 0 ] || fail "no seed corpus under fuzz/corpus"

declare -A pids
for run in "${runs[@]}"; do
  tree=${run%%:*}
  target=${run#*:}
  name=$tree-$target
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  mkdir "$work/$name"
  TSAN_OPTIONS=halt_on_error=1 "$tree/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 -error_exitcode=77 -artifact_prefix="$work/$name-" -print_final_stats=1 \
    "$work/$name" "fuzz/corpus/$target" </dev/null >"$work/$name.log" 2>&1 &
  pids[$run]=$!
done

failed=()
for run in "${runs[@]}"; do
  tree=${run%%:*}
  target=${run#*:}
  name=$tree-$target
  status=0
  wait "${pids[$run]}" || status=$?
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
  echo "$tree/fuzz/fuzz_$target: exit status $status after ${executed:-?} runs"
  if [ "$status" -ne 0 ]; then
    failed+=("$tree/fuzz_$target")
    echo "---- $tree/fuzz/fuzz_$target log (end)"
    tail -n 60 "$work/$name.log"
    for artifact in "$work/$name"-*; do
      [ -e "$artifact" ] || continue
      mkdir -p "$tree/findings"
      cp "$artifact" "$tree/findings/"
      echo "---- $tree/findings/$(basename "$artifact");" \
        "to rerun: $tree/fuzz/fuzz_$target $tree/findings/$(basename "$artifact")"
      od -An -c "$artifact" | head -n 40
    done
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "findings in: ${failed[*]}"
echo "fuzz check: ${#runs[@]} targets ran ${seconds} s each without a finding"
