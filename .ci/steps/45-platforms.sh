#!/usr/bin/env bash
# Every platform's sources under each compiler that builds them, warnings as errors: the whole
# suite built by clang and run, and the Windows program built by mingw-w64's other compiler
# (the posix-threads one; 40-windows.sh builds with the win32-threads one and tests it).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need=()
command -v clang++ >/dev/null || need+=(clang)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
need_packages "${need[@]}"

rm -rf build-clang build-windows-posix
cmake --workflow --preset clang
echo "platform check: the test suite passes when clang builds it"
cmake --workflow --preset windows-posix
echo "platform check: the Windows program builds with the posix-threads mingw-w64 compiler"
