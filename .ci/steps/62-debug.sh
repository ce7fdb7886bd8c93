#!/usr/bin/env bash
# The whole test suite, the program it starts included, in a Debug build with
# _GLIBCXX_ASSERTIONS: the standard library checks every index into its containers, and so
# catches an overrun that stays inside one object (past the end of an array member, into the
# member after it), which AddressSanitizer cannot see. A failed check aborts the test.
set -euo pipefail
cd "$(dirname "$0")/../.."

rm -rf build-debug
cmake --workflow --preset debug
echo "debug check: the test suite passes with the standard library's bounds checks"
