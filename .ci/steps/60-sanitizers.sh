#!/usr/bin/env bash
# The whole test suite, the programs it starts included, built twice: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and with ThreadSanitizer, which a run's computing and writing
# threads must pass. Any finding ends its process and fails the test that ran it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

# g++ brings the sanitizer runtimes (libasan, libubsan, libtsan) with it.
command -v g++ >/dev/null || need_packages g++

rm -rf build-asan build-tsan
cmake --workflow --preset asan
echo "sanitizer check: the test suite passes under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset tsan
echo "sanitizer check: the test suite passes under ThreadSanitizer"
