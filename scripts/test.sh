#!/usr/bin/env bash
# Builds everything (Linux modules, host and tests; the same with the sanitizers; the 32-bit
# Windows modules and host core), runs every test, checks the Windows modules and runs them under
# Wine against their Linux twins (where this machine runs 32-bit programs; elsewhere that run is
# reported as not run, with the reason).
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

# The Windows modules under Wine against the Linux modules: Wine first, where it can run.
scripts/setup-wine.sh || [[ $? -eq 77 ]]
status=0
scripts/differential.sh || status=$?
if ((status == 77)); then
  echo "The Windows run under Wine was not run (see above); everything else passed."
elif ((status != 0)); then
  exit "$status"
fi
echo "All tests passed; Windows modules are in build/win32/gauges/"
