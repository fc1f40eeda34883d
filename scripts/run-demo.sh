#!/usr/bin/env bash
# The main job: build the plug-in, its LV2 bundle, the stand-alone program, qmhost and qmctl, then
# drive the plug-in with the demo script. The stages and the build's progress go to stderr, so
# standard output is the demo's own output and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
step() { echo "== $*" >&2; }

step "Installing the packages the build needs (apt-get; only missing ones)"
bash scripts/install-deps.sh >&2

step "Configuring the build in build/"
mkdir -p build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TESTS=OFF -DQMC_BENCH=OFF >build/configure.log 2>&1 ||
  { cat build/configure.log >&2; exit 1; }

step "Building the plug-in (VST2, VST3, CLAP and LV2), the stand-alone program quenmarzel-controller, qmhost and qmctl"
cmake --build build -j"$(nproc)" --target QuenMarzelController QuenMarzelControllerVst3 QuenMarzelControllerClap QuenMarzelControllerLv2 \
  quenmarzel-controller qmhost qmctl >&2

step "Running the demo: qmhost drives the plug-in and prints every CC message"
./build/qmhost build/QuenMarzelController.so scripts/demo.hostscript

built="$(pwd)/build"
step "Built:"
{
  echo "   the plug-in:             $built/QuenMarzelController.so (copy it into your DAW's VST folder: README, Install)"
  echo "   the VST3 bundle:         $built/QuenMarzelController.vst3 (copy the folder into ~/.vst3: README, Install)"
  echo "   the CLAP plug-in:        $built/QuenMarzelController.clap (copy it into ~/.clap: README, Install)"
  echo "   the LV2 bundle:          $built/QuenMarzelController.lv2 (copy the folder into ~/.lv2: README, Install)"
  echo "   the stand-alone program: $built/quenmarzel-controller (start it from a desktop session)"
  echo "   qmctl:                   $built/qmctl (saved states without a DAW: docs/qmctl.md)"
  echo "   the Linux package:       bash scripts/package.sh linux (makes dist/QuenMarzelController-<version>-linux-x86_64.tar.gz)"
} >&2
