#!/usr/bin/env bash
# Runs the host battery on the Linux module three ways: plain (build/), under AddressSanitizer +
# UndefinedBehaviorSanitizer (build-asan/) and under ThreadSanitizer (build-tsan/). Each build's
# hostcheck carries the same sanitizer as its module. Extra arguments go to hostcheck (a
# subset of checks, --quick, --seed N). The battery drives the window layer's clock and windows,
# so it runs the module built on the layer hostcheck itself links (shared-layer/ in each build).
#   usage: scripts/hostcheck.sh [hostcheck arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1"
status=0
run() {
  local dir="$1"; shift
  echo "== hostcheck on $dir/shared-layer/QuenMarzelController.so"
  cmake -S . -B "$dir" -DQMC_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target hostcheck QuenMarzelControllerSharedLayer >/dev/null
  "./$dir/hostcheck" "./$dir/shared-layer/QuenMarzelController.so" "${args[@]}" || status=1
}
args=("$@")
run build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run build-asan -DCMAKE_BUILD_TYPE=Debug -DQMC_SANITIZE=ON
run build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TSAN=ON
exit "$status"
