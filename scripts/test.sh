#!/usr/bin/env bash
# Every test: the native suite, the same suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# the host program's demo run, the benchmarks built (run them with scripts/bench.sh), and the
# Windows suite (scripts/win32-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"

echo "== native build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" >/dev/null
(cd build && ctest --output-on-failure -j"$jobs")

echo "== sanitizer build (ASan + UBSan) and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQMC_SANITIZE=ON -DQMC_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" >/dev/null
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== demo script through the host program"
./build/qmhost build/QuenMarzelController.so scripts/demo.hostscript >/dev/null

echo "== Windows suite: cross-built DLL, unit tests and demo comparison under Wine"
bash scripts/win32-test.sh
echo "all suites passed"
