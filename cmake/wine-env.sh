# The Wine environment of the Windows builds' tests, decided here once: sourced by
# cmake/wine-run.sh, which runs the test programs, and scripts/setup.d/wine.sh, which makes the
# prefix beforehand. The prefix is $WINEPREFIX when set, else $LUMENDRIFT_WINEPREFIX, else the
# project's own one of this user. Quiet, and no prompts to install Mono or Gecko: nothing here
# needs them.
home="${HOME:-$(cd ~ && pwd)}"
export WINEPREFIX="${WINEPREFIX:-${LUMENDRIFT_WINEPREFIX:-$home/.local/share/lumendrift/wine}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
