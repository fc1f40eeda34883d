#!/usr/bin/env bash
# Builds the tree under ThreadSanitizer (build-tsan/) and runs the threading tests: the editor
# threading test and the host battery (whose lifecycle, state and thread checks call from
# several threads at once). Any race report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TSAN=ON -DQMC_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target gui_tests hostcheck QuenMarzelController >/dev/null
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
cd build-tsan
ctest --output-on-failure --no-tests=error --timeout 600 -R "EditorThreading|^hostcheck$"
