#!/usr/bin/env bash
# Builds the tree under ThreadSanitizer (build-tsan/) and runs the threading tests: the editor
# threading test, the host battery on the VST2 and the VST3 module (whose lifecycle, state and
# thread checks call from several threads at once), and the tests of the MIDI paths' threads
# (delivery, lock order, close while calls are in flight, the port sender, Follow the Unit, the
# two-way sync with the unit and its property over random interleavings), the seam's threads, the VST3 plug-in's host-thread
# checks, the CLAP binding told of edits from another thread while it processes and the LV2
# plug-in saved while it runs. Any race report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TSAN=ON -DQMC_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target gui_tests vst_tests controller_tests seam_tests vst3_tests clap_tests hostcheck QuenMarzelController QuenMarzelControllerSharedLayer QuenMarzelControllerVst3 QuenMarzelControllerClap lv2_tests QuenMarzelControllerLv2 >/dev/null
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
cd build-tsan
# A virtual display for the editors opened in a real X11 window (the VST3 and CLAP views), whose
# window thread reads what the host's thread writes when it opens and closes them.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --no-tests=error --timeout 600 -R "EditorThreading|Delivery|LockOrder|CloseInFlight|MidiOutputTest|FollowTest|Sync|ControllerSeamThreads|Vst3PluginTest\.(CallsFromOtherThreads|ProcessingBeside)|Vst3EditorTest|ClapNotifications|ClapEditor\.|Lv2PluginTest\.ASaveDuringRuns|^hostcheck$|^hostcheck_vst3$"
