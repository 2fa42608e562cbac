#!/usr/bin/env bash
# The main job: builds the Linux modules and the panel host, then flies the demo flight on the
# whole panel (panel/panel.cfg): live in a window when a display is available, otherwise headless,
# leaving the pictures in build/flight/ (panel.png, the panel at the end; flight.png, the panel at
# each phase of the flight). Also draws every built gauge into build/gallery.png.
#
#   scripts/run.sh [panelhost fly options...]     e.g. --headless, --scenario FILE, --seconds N
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)"
build/native/host/panelhost gallery -o build/gallery.png || echo "run.sh: some gauges could not be drawn (see build/gallery.png)"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display; flying the demo headless"
fi
build/native/host/panelhost fly --out build/flight "$@"
