#!/usr/bin/env bash
# Every test: the native suite (the host battery and the fuzz targets' replays among it), the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the threading tests under
# ThreadSanitizer, each fuzz target for a bounded time, the host program's demo run, the
# benchmarks built (run them with scripts/bench.sh), the Windows suite on the 32-bit product
# under 32-bit Wine (scripts/win32-test.sh) and on the 64-bit DLL under 64-bit Wine with its
# threaded checks (scripts/win64-test.sh), then the release packages made and unpacked and the
# Windows installer and uninstaller run under 64-bit Wine. The Ardour tests run with the native
# suite.
# Each build folder is configured with tests on whatever an earlier run left in its cache, and a
# stage that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
jobs="$(nproc)"

stage "packages"
bash scripts/install-deps.sh

# The README's main command as a user runs it, and the Linux tarball made from its build alone.
stage "main command (scripts/run-demo.sh), then the Linux tarball alone"
bash scripts/run-demo.sh >/dev/null
bash scripts/package.sh linux
bash scripts/package-test.sh linux

# A virtual display for the whole native suite, so tests that need an X server have one.
run_ctest() { # build folder
  (cd "$1" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --no-tests=error -j"$jobs")
}

stage "native build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TESTS=ON -DQMC_BENCH=ON >/dev/null
cmake --build build -j"$jobs" >/dev/null
stage "native tests"
run_ctest build

stage "sanitizer build (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQMC_SANITIZE=ON -DQMC_TESTS=ON -DQMC_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" >/dev/null
stage "sanitizer tests"
run_ctest build-asan

stage "threading tests under ThreadSanitizer"
bash scripts/tsan-test.sh

stage "fuzz targets, 45 s each (ASan + UBSan)"
bash scripts/fuzz.sh 45

stage "demo script through the host program"
./build/qmhost build/QuenMarzelController.so scripts/demo.hostscript >/dev/null

stage "Windows suite, 32-bit (its own stages follow)"
bash scripts/win32-test.sh

stage "Windows suite, 64-bit (its own stages follow)"
bash scripts/win64-test.sh

stage "release packages: made, unpacked and checked"
bash scripts/package.sh
bash scripts/package-test.sh

stage "Windows installer and uninstaller under 64-bit Wine"
bash scripts/installer-test.sh
stage_times "all suites"
echo "all suites passed"
