#!/usr/bin/env bash
# Regenerates docs/standalone.png, the README's picture of the stand-alone program's window:
# builds the program's tests, runs the one that shows the window on a virtual X server (Xvfb)
# and takes the picture it leaves in the build tree. Run by hand when the editor's look
# changes; tests never write tracked files.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMC_TESTS=ON >/dev/null
nice -n 10 cmake --build build -j2 --target standalone_tests
(cd build && XDG_DATA_HOME="$PWD/test-xdg/data" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ./standalone_tests --gtest_filter='*TheWindowShowsTheEditor')
cp build/standalone-window.png docs/standalone.png
echo "wrote docs/standalone.png"
