#!/usr/bin/env bash
# The soak run (not part of the test command): three threads make random host calls into one
# instance with its editor open for SECONDS (default 600) while resident memory, open handles
# and window/GDI objects are sampled every second; fails if any of them grows. It counts the
# window layer's objects, so it runs the module built on the layer hostcheck links.
#   usage: scripts/soak.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target hostcheck QuenMarzelControllerSharedLayer >/dev/null
./build/hostcheck --soak "${1:-600}" build/shared-layer/QuenMarzelController.so
