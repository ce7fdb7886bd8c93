#!/usr/bin/env bash
# The whole test suite, the programs it starts included, built twice: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and with ThreadSanitizer, which a run's reading, condensing and
# writing threads must pass. Any finding ends its process and fails the test that ran it.
set -euo pipefail
cd "$(dirname "$0")/../.."

# g++ brings the sanitizer runtimes (libasan, libubsan, libtsan) with it.
command -v g++ >/dev/null || {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null || echo "apt-get update failed; trying the cached package lists"
  apt-get install -y -q --no-install-recommends g++ </dev/null
}

rm -rf build-asan build-tsan
cmake --workflow --preset asan
echo "sanitizer check: the test suite passes under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset tsan
echo "sanitizer check: the test suite passes under ThreadSanitizer"
