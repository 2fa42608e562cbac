#!/usr/bin/env bash
# Builds everything (Linux modules, host and tests; the same with the sanitizers; the 32-bit
# Windows modules and host core), runs every test, checks the Windows modules and runs them under
# Wine against their Linux twins: with this machine's own Wine where its kernel runs 32-bit
# programs, elsewhere in a 32-bit Debian guest under qemu (scripts/windows-guest.sh; built into
# /var/cache/zt84/windows-guest on first use, reused after). Each part's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
times=()
part_start=$SECONDS
part_done() {
  times+=("$(printf '%-44s %4d s' "$1" $((SECONDS - part_start)))")
  part_start=$SECONDS
}
cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
part_done "native build and tests"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
part_done "asan build and tests"

cmake --preset win32
cmake --build --preset win32 -j "$jobs"
scripts/check-win32.sh
part_done "win32 build and checks"

# The Windows modules under Wine against the Linux modules: this machine's Wine where it runs
# 32-bit programs, else the guest (built here first if the cache has none).
scripts/setup-wine.sh || [[ $? -eq 77 ]]
if ! scripts/can-run-32bit.sh >/dev/null; then
  scripts/windows-guest.sh build >/dev/null
  part_done "the Windows guest built or reused"
fi
status=0
scripts/differential.sh || status=$?
part_done "the Windows modules' differential"
printf '%s\n' "${times[@]}"
if ((status == 77)); then
  echo "The Windows run under Wine was not run (see above); everything else passed."
elif ((status != 0)); then
  exit "$status"
fi
echo "All tests passed; Windows modules are in build/win32/gauges/"
