#!/usr/bin/env bash
# Runs a command (a display test under Wine) with the screen density of the Wine prefix
# $WINEPREFIX set to DPI pixels per inch (96 is 100 %, 192 is 200 %): Wine reads the current
# user's "LogPixels" when a program starts. The prefix must be the test's own.
#   wine-density.sh DPI COMMAND...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dpi=$1
shift
"$here/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
exec "$@"
