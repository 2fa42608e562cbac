#!/usr/bin/env bash
# Builds everything (Linux modules, host and tests; the same with the sanitizers; the 32-bit
# Windows modules), runs every test and checks the Windows modules.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset win32
cmake --build --preset win32 -j "$jobs"
scripts/check-win32.sh
echo "All tests passed; Windows modules are in build/win32/gauges/"
