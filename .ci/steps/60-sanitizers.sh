#!/usr/bin/env bash
# The whole test suite, the programs it starts included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding ends its process and fails the test that ran it.
set -euo pipefail
cd "$(dirname "$0")/../.."

# g++ brings both sanitizer runtimes (libasan, libubsan) with it.
command -v g++ >/dev/null || {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null || echo "apt-get update failed; trying the cached package lists"
  apt-get install -y -q --no-install-recommends g++ </dev/null
}

rm -rf build-asan
cmake --workflow --preset asan
echo "sanitizer check: the test suite passes under AddressSanitizer and UndefinedBehaviorSanitizer"
