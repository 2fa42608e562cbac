#!/usr/bin/env bash
# The speed figures side by side, in one run: the release build's render_bench (the turned image
# by every raster version, by Cairo and by pixman), panel_bench (the shipped panel) and live_bench
# (the live window's whole frame on a virtual display), each pinned to one core, and serve_bench
# (panelhost serve with 1 to 64 viewers in the same process: the server, the flight loop and the
# viewers have threads of their own, so it is not pinned), with the machine's load before and
# after. Output: build/release/bench/*.txt and a summary on stdout.
#
#   scripts/bench.sh [core]      (default core 2)
set -euo pipefail
cd "$(dirname "$0")/.."
core="${1:-2}"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target render_bench panel_bench live_bench serve_bench
out=build/release/bench
echo "bench.sh: $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "bench.sh: before: $(uptime)"
taskset -c "$core" "$out/render_bench" --benchmark_filter=TurnedWindow --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true | tee "$out/render_bench.txt"
taskset -c "$core" "$out/panel_bench" | tee "$out/panel_bench.txt"
xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c "$core" "$out/live_bench" | tee "$out/live_bench.txt"
"$out/serve_bench" | tee "$out/serve_bench.txt"
echo "bench.sh: after: $(uptime)"
