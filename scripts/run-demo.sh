#!/usr/bin/env bash
# The main job: build the plug-in and the host program, then drive the plug-in with the demo script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TESTS=OFF -DQMC_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target QuenMarzelController qmhost >/dev/null
./build/qmhost build/QuenMarzelController.so scripts/demo.hostscript
