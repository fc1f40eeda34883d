#!/usr/bin/env bash
# Installs Wine and a virtual X display and prepares the project's own Wine prefix (.win32/ or
# .win64/ in the work tree, git-ignored). 32-bit Wine when this machine runs 32-bit x86 code,
# 64-bit Wine otherwise (see wine-common.sh). Prints the Wine architecture used.
set -euo pipefail
source "$(dirname "$0")/wine-common.sh"

die() { echo "wine-setup: $*" >&2; exit 1; }
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
quiet() {
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    die "failed: $*"
  fi
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

qmc_wine_env
packages=(wine xvfb xauth)
if [[ $QMC_WINE_ARCH == win32 ]]; then packages+=(wine32:i386); else packages+=(wine64); fi
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  if [[ $QMC_WINE_ARCH == win32 ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || quiet dpkg --add-architecture i386
  fi
  quiet apt-get update -qq
  quiet apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[[ -x $QMC_WINE ]] || die "$QMC_WINE is missing after installing ${packages[*]}"
command -v xvfb-run >/dev/null || die "xvfb-run is missing after installing xvfb"

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  rm -rf "$WINEPREFIX"
  # A 64-bit prefix reports its missing 32-bit half on the way; the prefix is still complete.
  "$QMC_WINE" wineboot --init >"$log" 2>&1 || true
  "$QMC_WINESERVER" -w >/dev/null 2>&1 || true
  [[ -f $WINEPREFIX/system.reg ]] || { tail -n 40 "$log" >&2; die "the Wine prefix $WINEPREFIX was not created"; }
fi
echo "$QMC_WINE_ARCH"
