#!/usr/bin/env bash
# The main job: builds the Linux modules and the panel host, then loads every built gauge in the
# host, runs a few frames and prints its state (one JSON line).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)"
shopt -s nullglob
modules=(build/native/gauges/*.gau)
build/native/host/panelhost state --frames 3 "${modules[@]}"
