#!/usr/bin/env bash
# Builds the fuzz targets with clang under ASan + UBSan (build-fuzz/) and runs each one for a
# bounded time (default 45 s each), starting from the seed corpora the build wrote and the
# checked-in regression inputs. Prints each target's executions; fails on any finding, which
# is left in build-fuzz/findings/<target>/ to be added under tests/fuzz-regressions/.
#   usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_FUZZ=ON \
  -DQMC_TESTS=OFF -DQMC_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers >/dev/null

cd build-fuzz
mkdir -p logs
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
passed=0
failed=0
for source in ../fuzz/fuzz_*.cpp; do
  target="$(basename "$source" .cpp)"
  corpus="${target#fuzz_}"
  mkdir -p "corpus/$corpus" "findings/$corpus"
  inputs=("corpus/$corpus" "fuzz-seeds/$corpus")
  [[ -d "../tests/fuzz-regressions/$corpus" ]] && inputs+=("../tests/fuzz-regressions/$corpus")
  if "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="findings/$corpus/" "${inputs[@]}" >"logs/$target.log" 2>&1; then
    executions="$(awk '/stat::number_of_executed_units/ {print $2}' "logs/$target.log")"
    rate="$(awk '/stat::average_exec_per_sec/ {print $2}' "logs/$target.log")"
    echo "$target: ${executions:-?} executions in ${seconds} s (${rate:-?} a second), no findings"
    passed=$((passed + 1))
  else
    echo "FAIL $target: finding in build-fuzz/findings/$corpus/ (log: build-fuzz/logs/$target.log)"
    tail -n 30 "logs/$target.log"
    failed=$((failed + 1))
  fi
done
if ((passed + failed == 0)); then
  echo "no fuzz target was built" >&2
  exit 1
fi
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
