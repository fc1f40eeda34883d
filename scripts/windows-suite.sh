#!/usr/bin/env bash
# The Windows suite for one architecture (win32-test.sh: i686, the product; win64-test.sh:
# x86_64): builds the DLL and every Windows test program (build-win32/ or build-win64/), checks
# the DLL's format, imports and exports, then under Wine of the same width runs each unit-test
# program once as a whole, the host battery and the editor in a real top-level window among
# them, and the demo script through the Windows host program, whose output must match the Linux
# build's byte for byte. 32-bit Wine runs through the user-mode emulator where the kernel needs
# it, and there the checks that call from several threads at once skip themselves; 64-bit Wine
# runs natively and skips nothing.
# Expects the native build in build/ (scripts/test.sh makes it first) for the comparison.
# Fails with a clear message when the toolchain, the emulation or Wine cannot be had; never skips.
# Usage: windows-suite.sh i686|x86_64
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="$(nproc)"
source scripts/wine-common.sh
source scripts/stages.sh

arch="${1:-}"
case "$arch" in
  i686) bits=32 dir=build-win32 machine=i386 ;;
  x86_64) bits=64 dir=build-win64 machine=x86-64 ;;
  *) echo "usage: windows-suite.sh i686|x86_64" >&2; exit 2 ;;
esac
fail() { echo "win$bits-test: FAILED: $*" >&2; exit 1; }

stage "Windows $bits-bit: cross toolchain and static dependencies ($arch)"
prefix="$(bash scripts/win32-deps.sh "$arch")" || fail "the $arch cross toolchain or its dependencies could not be built"

stage "Windows $bits-bit: build of the DLL, the host program and the tests ($dir)"
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
  -DQMC_WIN32_ARCH="$arch" -DQMC_WIN32_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DQMC_TESTS=ON -DQMC_BENCH=OFF >/dev/null || fail "configuring $dir"
cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1 ||
  { tail -n 40 "$dir/build.log" >&2; fail "building $dir"; }
bash scripts/check-dll.sh "$dir/QuenMarzelController.dll" "$machine" || fail "DLL checks"
[[ $arch == i686 ]] && vst3_arch=x86-win || vst3_arch=x86_64-win
bash scripts/check-dll.sh "$dir/QuenMarzelController.vst3/Contents/$vst3_arch/QuenMarzelController.vst3" "$machine" \
  GetPluginFactory InitDll ExitDll || fail "VST3 module checks"
bash scripts/check-dll.sh "$dir/QuenMarzelController.clap" "$machine" clap_entry || fail "CLAP module checks"

stage "Windows $bits-bit: Wine"
bash scripts/wine-setup.sh "$arch" || fail "$bits-bit Wine could not be set up (see above)"
qmc_wine_env "$arch"
# One Wine server and one virtual display for the whole suite: the service processes started
# here serve every program after them, and they must see the display the programs use.
qmc_own_display || fail "no virtual display for Wine"
"$QMC_WINESERVER" -p 2>/dev/null || true  # one already running for this prefix serves as well
trap '"$QMC_WINESERVER" -k >/dev/null 2>&1 || true; qmc_stop_display' EXIT
# Start Wine's own service processes now, detached from any pipe: started by a test program
# instead, they would inherit its output pipe and hold it open past the program's end.
"$QMC_WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || fail "Wine cannot start a program"

stage "Windows $bits-bit: unit tests and the battery under Wine, one process per test program"
results="$root/$dir/test-results"
picture="$root/$dir/editor-wine.png"
rm -rf "$results" "$picture"
mkdir -p "$results"
(cd "$dir" && QMC_EDITOR_PICTURE="$picture" ctest -V --no-tests=error -j"$jobs" >"$results/ctest.log" 2>&1) ||
  { grep -E "^[0-9]+: \[  FAILED|wine-run:|Failed|Timeout|Not Run" "$results/ctest.log" >&2 || true
    python3 scripts/gtest-summary.py "$results" >&2 || true
    fail "unit tests under Wine (whole log: $results/ctest.log)"; }
grep "wine-run:" "$results/ctest.log" || true  # each retry of a Wine start-up, said aloud
python3 scripts/gtest-summary.py "$results" || fail "unit-test results under Wine"
# Under 64-bit Wine nothing is emulated, so nothing may skip itself for the emulator's sake.
if [[ $arch == x86_64 ]] && grep -E "\(--one-thread\)|user-mode emulator" "$results/ctest.log" >&2; then
  fail "checks skipped themselves for the emulator under 64-bit Wine, which runs natively"
fi
[[ -s $picture ]] || fail "the editor test under Wine saved no picture of its window"
echo "   picture of the editor under Wine: $picture (scripts/refresh-pictures.sh copies it to docs/)"

stage "Windows $bits-bit: demo script, Windows host program against the Linux one"
[[ -x build/qmhost && -f build/QuenMarzelController.so ]] ||
  fail "the native build (build/qmhost) is needed for the comparison; run scripts/test.sh"
bash scripts/compare-demo.sh "$root/build/qmhost" "$root/build/QuenMarzelController.so" \
  "$root/$dir/qmhost.exe" "$root/$dir/QuenMarzelController.dll" \
  "$root/scripts/demo.hostscript" || fail "the Windows demo run differs from the Linux one"

stage_times "Windows $bits-bit suite"
echo "Windows $bits-bit suite passed"
