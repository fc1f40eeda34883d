#!/usr/bin/env bash
# Regenerates docs/editor-x11.png, the README's picture of the editor in a Linux host window:
# builds the plug-in and qmhost, then runs qmhost's x11editor command on a virtual X server
# (Xvfb). Run by hand when the editor's look changes; tests never write tracked files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice -n 10 cmake --build build -j2 --target qmhost QuenMarzelController
script=$(mktemp --suffix=.hostscript)
trap 'rm -f "$script"' EXIT
printf 'set "Filter Mode" 1.0\nx11editor %s\n' "$PWD/docs/editor-x11.png" >"$script"
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" build/qmhost build/QuenMarzelController.so "$script"
echo "wrote docs/editor-x11.png"
