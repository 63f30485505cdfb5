#!/usr/bin/env bash
# Runs a Windows program of the cross builds under Wine, in the project's own Wine prefix
# (cmake/wine-env.sh; made once by scripts/setup.d/wine.sh, or here by Wine if it is missing),
# quietly.
#
# During a test run the prefix's server is the run's (cmake/wine-server.sh) and the program
# just runs on it. A prefix of its own (the display tests') or a program run by hand gets a
# server that ends with its programs: this waits until it has (a minute at most: longer, other
# programs use the prefix), so that nothing of the program's Wine outlives it, neither to meet
# the next program of the prefix as a server that is going away nor to lose its virtual display
# (xvfb-run stops that as soon as this returns).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
if "$here/wine-server.sh" serving; then
  exec wine "$@"
fi
status=0
wine "$@" || status=$?
timeout 60 wineserver -w || true
exit "$status"
