#!/usr/bin/env bash
# The main job: builds the Linux modules and the panel host, then draws every built gauge with
# representative inputs (gauges/<deliverable>/gallery.probe) into one labelled sheet.
#
#   scripts/run.sh [OUTPUT.png]     (default: build/gallery.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/gallery.png}
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)"
build/native/host/panelhost gallery -o "$out"
