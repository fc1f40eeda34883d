#!/usr/bin/env bash
# Prepares Wine for the Windows suite of one architecture (i686 by default): for 32-bit Wine the
# i386 emulation where the kernel needs it (scripts/i386-emulation.sh) and Wine's 32-bit side;
# Wine, a virtual X display, and a 64-bit (WoW64) prefix whose halves are checked before it is
# trusted (for i686 both, for x86_64 the 64-bit one). A prefix without them is made again.
# Fails with a clear message when any of this cannot be had.
# Usage: wine-setup.sh [i686|x86_64]
set -euo pipefail
here="$(dirname "$0")"
source "$here/wine-common.sh"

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

arch="${1:-i686}"
packages=(wine wine64 xvfb xauth)
if [[ $arch == i686 ]]; then
  mode="$(bash "$here/i386-emulation.sh")" || die "32-bit x86 programs cannot run on this machine (see above)"
  echo "   32-bit x86 code: $mode" >&2
  packages+=(wine32:i386)
fi

qmc_wine_env "$arch"
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || quiet dpkg --add-architecture i386
  quiet apt-get update -qq
  quiet apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for tool in "$QMC_WINE" "$QMC_WINE64" "$QMC_WINESERVER"; do
  [[ -x $tool ]] || die "$tool is missing after installing ${packages[*]}"
done
command -v xvfb-run >/dev/null || die "xvfb-run is missing after installing xvfb"

# The halves this run needs.
ready() {
  if [[ $arch == i686 ]]; then qmc_prefix_complete
  else [[ -f $WINEPREFIX/system.reg && -f $WINEPREFIX/drive_c/windows/system32/kernel32.dll ]]; fi
}
make_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # The 32-bit half (syswow64) is filled through the 32-bit loader, under emulation if need be.
  "$QMC_WINE64" wineboot --init >"$log" 2>&1 || true
  "$QMC_WINESERVER" -w >/dev/null 2>&1 || true
}
if ! ready; then
  [[ -e $WINEPREFIX ]] && echo "   the Wine prefix $WINEPREFIX lacks a half this run needs: made again" >&2
  started=$SECONDS
  make_prefix
  ready || { echo "   the prefix was not filled; one more try" >&2; make_prefix; }
  ready || { tail -n 40 "$log" >&2; die "the Wine prefix $WINEPREFIX lacks kernel32.dll (system32, or syswow64 for 32 bits)"; }
  echo "   Wine prefix made in $((SECONDS - started)) s: $WINEPREFIX" >&2
fi
