#!/usr/bin/env bash
# The whole test suite, the programs it starts included, built with ThreadSanitizer: a run's
# reading, condensing and writing threads must share nothing without order.
set -euo pipefail
cd "$(dirname "$0")/../.."

command -v g++ >/dev/null || {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null || echo "apt-get update failed; trying the cached package lists"
  apt-get install -y -q --no-install-recommends g++ </dev/null
}

rm -rf build-tsan
cmake --workflow --preset tsan
echo "thread sanitizer check: the test suite passes under ThreadSanitizer"
