#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (see wine-setup.sh), quietly.
set -euo pipefail
source "$(dirname "$0")/wine-common.sh"
qmc_wine_env
exec "$QMC_WINE" "$@"
