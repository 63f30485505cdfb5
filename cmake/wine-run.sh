#!/usr/bin/env bash
# Runs a Windows program of the cross builds under Wine, in the project's own Wine prefix
# (made once by scripts/setup.d/wine.sh; Wine makes it here if it is missing), quietly.
set -euo pipefail
home="${HOME:-$(cd ~ && pwd)}"
export WINEPREFIX="${WINEPREFIX:-${LUMENDRIFT_WINEPREFIX:-$home/.local/share/lumendrift/wine}}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompts to install Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$WINEPREFIX")"
exec wine "$@"
