#!/usr/bin/env bash
# Runs every benchmark of the native build; each reports its ratio to a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
# Under a virtual display: bench_editor_idle opens editors in real X windows.
for bench in build/bench_*; do
  echo "== $bench"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
done
