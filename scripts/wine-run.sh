#!/usr/bin/env bash
# Runs one Windows program under the project's 32-bit Wine prefix (see wine-setup.sh), quietly.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${QMC_WINEPREFIX:-$root/.wine32}" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
