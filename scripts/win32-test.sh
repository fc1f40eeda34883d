#!/usr/bin/env bash
# The Windows suite. Builds the 32-bit product (build-win32/: QuenMarzelController.dll,
# qmhost.exe), checks the DLL's format, imports and exports, then runs the unit tests and the
# demo script under Wine and compares the demo's output byte for byte with the Linux build's.
# The editor test under Wine leaves a picture of the open editor in docs/editor-wine.png.
# Where this machine cannot execute 32-bit x86 code, the tests and the demo run on the 64-bit
# Windows build of the same sources (build-win64/) under 64-bit Wine; the script says so.
# Expects the native build in build/ (scripts/test.sh makes it first) for the comparison.
# Fails with a clear message when the toolchain or Wine cannot be had; never skips.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="$(nproc)"
source scripts/wine-common.sh

fail() { echo "win32-test: FAILED: $*" >&2; exit 1; }

configure_build() { # dir arch prefix tests(ON|OFF)
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
    -DQMC_WIN32_ARCH="$2" -DQMC_WIN32_PREFIX="$3" -DCMAKE_BUILD_TYPE=Release \
    -DQMC_TESTS="$4" -DQMC_BENCH=OFF >/dev/null || fail "configuring $1"
}
has_target() { local list; list="$(cmake --build "$1" --target help 2>/dev/null)"; grep -q "\.\.\. $2\$" <<<"$list"; }

echo "== Windows: cross toolchain and static dependencies (i686)"
prefix32="$(bash scripts/win32-deps.sh i686)" || fail "the i686 cross toolchain or its dependencies could not be built"

echo "== Windows: 32-bit product build (build-win32)"
configure_build build-win32 i686 "$prefix32" OFF
targets=(QuenMarzelController)
has_target build-win32 qmhost && targets+=(qmhost)
cmake --build build-win32 -j"$jobs" --target "${targets[@]}" >build-win32/build.log 2>&1 ||
  { tail -n 40 build-win32/build.log >&2; fail "building the 32-bit DLL"; }
bash tests/win32/check-dll.sh build-win32/QuenMarzelController.dll i386 || fail "DLL checks"

echo "== Windows: Wine"
wine_arch="$(bash scripts/wine-setup.sh)" || fail "Wine could not be installed or set up"
if [[ $wine_arch == win32 ]]; then
  run_dir=build-win32
  configure_build build-win32 i686 "$prefix32" ON
else
  echo "   this machine's kernel does not execute 32-bit x86 code, so 32-bit Wine cannot run here;"
  echo "   the unit tests and the demo run on the 64-bit Windows build of the same sources."
  prefix64="$(bash scripts/win32-deps.sh x86_64)" || fail "the x86_64 cross toolchain or its dependencies could not be built"
  run_dir=build-win64
  configure_build build-win64 x86_64 "$prefix64" ON
  cmake --build build-win64 -j"$jobs" --target QuenMarzelController >build-win64/build.log 2>&1 ||
    { tail -n 40 build-win64/build.log >&2; fail "building the 64-bit DLL"; }
  bash tests/win32/check-dll.sh build-win64/QuenMarzelController.dll x86-64 || fail "64-bit DLL checks"
fi
cmake --build "$run_dir" -j"$jobs" >"$run_dir/build.log" 2>&1 ||
  { tail -n 40 "$run_dir/build.log" >&2; fail "building the Windows tests in $run_dir"; }

qmc_wine_env
# One Wine server and one virtual display for the whole suite.
"$QMC_WINESERVER" -p 2>/dev/null || true  # one already running for this prefix serves as well
trap '"$QMC_WINESERVER" -k >/dev/null 2>&1 || true' EXIT
# Start Wine's own service processes now, detached from any pipe: started by a test program
# instead, they would inherit its output pipe and hold it open past the program's end.
"$QMC_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || fail "Wine cannot start a program"

echo "== Windows: unit tests under Wine ($QMC_WINE_ARCH)"
# A test that fails twice fails the suite; a single failure is retried once because now and then
# a Wine process started in parallel ends before its program's main() (seen as no output at all).
# The test of the editor in a real window saves what the window shows to QMC_EDITOR_PICTURE.
picture="$root/$run_dir/editor-wine.png"
rm -f "$picture"
(cd "$run_dir" && QMC_EDITOR_PICTURE="$picture" xvfb-run -a -s "-screen 0 1280x1024x24" \
   ctest --output-on-failure -j"$jobs" --repeat until-pass:2) ||
  fail "unit tests under Wine"
[[ -s $picture ]] || fail "the editor test under Wine saved no picture of its window"
cp "$picture" docs/editor-wine.png
echo "   picture of the editor under Wine: docs/editor-wine.png"

echo "== Windows: demo script, Windows host program against the Linux one"
if has_target "$run_dir" qmhost; then
  [[ -x build/qmhost && -f build/QuenMarzelController.so ]] ||
    fail "the native build (build/qmhost) is needed for the comparison; run scripts/test.sh"
  bash tests/win32/compare-demo.sh "$root/build/qmhost" "$root/build/QuenMarzelController.so" \
    "$root/$run_dir/qmhost.exe" "$root/$run_dir/QuenMarzelController.dll" \
    "$root/scripts/demo.hostscript" || fail "the Windows demo run differs from the Linux one"
else
  fail "no host program (qmhost) in the Windows build"
fi
echo "Windows suite passed"
