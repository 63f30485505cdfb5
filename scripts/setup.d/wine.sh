#!/usr/bin/env bash
# Makes the Wine prefix that the Windows builds' tests run in (cmake/wine-run.sh), once.
set -euo pipefail
command -v wine >/dev/null 2>&1 || exit 0
home="${HOME:-$(cd ~ && pwd)}"
prefix="${LUMENDRIFT_WINEPREFIX:-$home/.local/share/lumendrift/wine}"
[ -f "$prefix/system.reg" ] && exit 0
echo "setup: making the Wine prefix $prefix" >&2
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No window may appear: the prefix is made without a display.
env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init >/dev/null 2>&1
wineserver --wait
