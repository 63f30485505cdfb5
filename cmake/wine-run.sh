#!/usr/bin/env bash
# Runs a Windows program of the cross builds under Wine, in the project's own Wine prefix
# (cmake/wine-env.sh; made once by scripts/setup.d/wine.sh, or here by Wine if it is missing),
# quietly.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec wine "$@"
