#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (see wine-setup.sh) with the Wine
# of its own width (32 or 64 bits, read from its header), quietly, passing on its output and
# exit status.
# One known failure of 32-bit Wine in the emulator is retried, once and said aloud: a process
# that ends with an error before its program printed anything at all (Wine's start-up gave up
# before main()). Any other failure, any failure after output, and every failure of a 64-bit
# program is the program's own and is passed on as it is.
set -uo pipefail
source "$(dirname "$0")/wine-common.sh"
arch="$(qmc_pe_arch "$1")"
[[ -n $arch ]] || { echo "wine-run: $1 is not a 32-bit or 64-bit x86 Windows program" >&2; exit 1; }
qmc_wine_env "$arch"

out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
run() { "$QMC_WINE" "$@" >"$out" 2>"$err"; }

run "$@"
status=$?
if [[ $arch == i686 ]] && ((status != 0)) && [[ ! -s $out && ! -s $err ]]; then
  echo "wine-run: $(basename "$1") ended with status $status and no output at all (Wine start-up); retrying once" >&2
  run "$@"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit $status
