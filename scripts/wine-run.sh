#!/usr/bin/env bash
# Runs one 32-bit Windows program under the project's Wine prefix (see wine-setup.sh), quietly,
# passing on its output and exit status.
# One known Wine failure is retried, once and said aloud: a process that ends with an error
# before its program printed anything at all (Wine's start-up gave up before main()). Any other
# failure, and any failure after output, is the program's own and is passed on as it is.
set -uo pipefail
source "$(dirname "$0")/wine-common.sh"
qmc_wine_env

out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
run() { "$QMC_WINE" "$@" >"$out" 2>"$err"; }

run "$@"
status=$?
if ((status != 0)) && [[ ! -s $out && ! -s $err ]]; then
  echo "wine-run: $(basename "$1") ended with status $status and no output at all (Wine start-up); retrying once" >&2
  run "$@"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit $status
