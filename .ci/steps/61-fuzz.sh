#!/usr/bin/env bash
# Every libFuzzer target of fuzz/, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs for about a minute from its seed corpus (all of them at
# once). A crash, a sanitizer finding, a broken rule, a hang or running out of memory fails
# the step, and the input that caused it is shown for reproducing it.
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

rm -rf build-fuzz
cmake --workflow --preset fuzz

work=$(mktemp -d /tmp/brevor-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT

targets=()
for seeds in fuzz/corpus/*/; do
  targets+=("$(basename "$seeds")")
done
[ ${#targets[@]} -gt 0 ] || fail "no seed corpus under fuzz/corpus"

declare -A pids
for target in "${targets[@]}"; do
  program=build-fuzz/fuzz/fuzz_$target
  [ -x "$program" ] || fail "fuzz/corpus/$target has no target $program"
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  mkdir "$work/$target"
  "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -error_exitcode=77 \
    -artifact_prefix="$work/$target-" -print_final_stats=1 \
    "$work/$target" "fuzz/corpus/$target" </dev/null >"$work/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  echo "fuzz_$target: exit status $status after ${runs:-?} runs"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "---- fuzz_$target log (end)"
    tail -n 60 "$work/$target.log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] || continue
      mkdir -p build-fuzz/findings
      cp "$artifact" build-fuzz/findings/
      echo "---- build-fuzz/findings/$(basename "$artifact");" \
        "to rerun: build-fuzz/fuzz/fuzz_$target build-fuzz/findings/$(basename "$artifact")"
      od -An -c "$artifact" | head -n 40
    done
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "findings in: ${failed[*]}"
echo "fuzz check: ${#targets[@]} targets ran ${seconds} s each without a finding"
