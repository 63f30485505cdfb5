#!/usr/bin/env bash
# Makes the Wine prefix that the Windows builds' tests run in (cmake/wine-env.sh), once.
set -euo pipefail
command -v wine >/dev/null 2>&1 || exit 0
source "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine-env.sh"
[ -f "$WINEPREFIX/system.reg" ] && exit 0
echo "setup: making the Wine prefix $WINEPREFIX" >&2
mkdir -p "$(dirname "$WINEPREFIX")"
# No window may appear: the prefix is made without a display.
if ! output=$(env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init 2>&1); then
  printf '%s\n' "$output" >&2
  echo "setup: wineboot could not make the Wine prefix $WINEPREFIX" >&2
  exit 1
fi
wineserver --wait
