#!/usr/bin/env bash
# Refreshes the README's pictures in docs/ from the builds; the tests themselves never write
# tracked files. docs/editor.png: the native editor as the host program's editorpng draws it.
# docs/editor-wine.png: what the Windows suite's editor test saved from its real window under
# 32-bit Wine (run scripts/test.sh or scripts/win32-test.sh first).
set -euo pipefail
cd "$(dirname "$0")/.."
# editorpng reads the editor's pixels through the window layer, so it runs the module built on
# the layer qmhost itself uses (build/shared-layer/), not the one-file product.
[[ -x build/qmhost && -f build/shared-layer/QuenMarzelController.so ]] ||
  { echo "refresh-pictures: build the native tree first (scripts/run-demo.sh or scripts/test.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%s\n' 'set "Filter Mode" 1.0' "editorpng $work/editor.png" close >"$work/picture.hostscript"
./build/qmhost build/shared-layer/QuenMarzelController.so "$work/picture.hostscript" >/dev/null
cp "$work/editor.png" docs/editor.png
echo "docs/editor.png refreshed"
if [[ -s build-win32/editor-wine.png ]]; then
  cp build-win32/editor-wine.png docs/editor-wine.png
  echo "docs/editor-wine.png refreshed from build-win32/"
else
  echo "refresh-pictures: no build-win32/editor-wine.png; run scripts/win32-test.sh first" >&2
  exit 1
fi
