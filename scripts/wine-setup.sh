#!/usr/bin/env bash
# Installs 32-bit Wine and a virtual X display, and prepares the project's own Wine prefix
# (.wine32/ in the work tree, git-ignored) so Windows test programs can run here.
# Source it or read its last line: it prints the WINEPREFIX to use.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${QMC_WINEPREFIX:-$root/.wine32}"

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

if ! installed wine32:i386 || ! installed wine || ! installed xvfb || ! installed xauth; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || quiet dpkg --add-architecture i386
  quiet apt-get update -qq
  quiet apt-get install -y -qq --no-install-recommends wine wine32:i386 xvfb xauth
fi
command -v wine >/dev/null || die "wine is not on PATH after install"

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $prefix/system.reg ]]; then
  rm -rf "$prefix"
  quiet wineboot --init
  quiet wineserver -w
fi
[[ -f $prefix/system.reg ]] || die "the Wine prefix $prefix was not created"
echo "$prefix"
