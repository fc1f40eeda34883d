#!/usr/bin/env bash
# Prepares 32-bit Wine for the Windows suite: the i386 emulation where the kernel needs it
# (scripts/i386-emulation.sh), Wine with its 32-bit side and a virtual X display, and a 64-bit
# (WoW64) prefix whose 32-bit half is checked before it is trusted. A prefix without it is made
# again. Fails with a clear message when any of this cannot be had.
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

mode="$(bash "$here/i386-emulation.sh")" || die "32-bit x86 programs cannot run on this machine (see above)"
echo "   32-bit x86 code: $mode" >&2

qmc_wine_env
packages=(wine wine64 wine32:i386 xvfb xauth)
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

make_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # The 32-bit half (syswow64) is filled through the 32-bit loader, under emulation if need be.
  "$QMC_WINE64" wineboot --init >"$log" 2>&1 || true
  "$QMC_WINESERVER" -w >/dev/null 2>&1 || true
}
if ! qmc_prefix_complete; then
  [[ -e $WINEPREFIX ]] && echo "   the Wine prefix $WINEPREFIX lacks its 32-bit half: made again" >&2
  started=$SECONDS
  make_prefix
  qmc_prefix_complete || { echo "   the prefix's 32-bit half was not filled; one more try" >&2; make_prefix; }
  qmc_prefix_complete || { tail -n 40 "$log" >&2; die "the Wine prefix $WINEPREFIX has no 32-bit half (syswow64/kernel32.dll)"; }
  echo "   Wine prefix made in $((SECONDS - started)) s: $WINEPREFIX" >&2
fi
