#!/usr/bin/env bash
# One Wine server for a whole test run of a Windows tree, in the prefix of cmake/wine-env.sh.
# Debian's wineserver ends the moment its last program exits, so the tests of a run, starting
# and ending at random times, would now and then meet a server that is going away ("wine
# client error:0: recvmsg: Connection reset by peer"). A server started persistent (-p) is
# there for every program of the run, until the run ends.
#
#   wine-server.sh start     # the run (the calling process: ctest) begins; again is harmless
#   wine-server.sh stop      # the run ends; the server stops when no other run uses it
#   wine-server.sh serving   # exit status 0 when a run's server serves the prefix now
#
# ctest calls `start` when it reads the tree's tests (before it asks the test programs for
# their cases) and as the set-up of the fixture wine_server, `stop` as its clean-up
# (tests/wine/). Runs of several trees may share the prefix: each is a file
# $WINEPREFIX/.test-runs/<pid> holding its process's start time, and the last run to end stops
# the server. A watcher started with the run ends it when its process ends without `stop`
# (ctest -N, an interrupted run), so that no server outlives its runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-env.sh"
runs="$WINEPREFIX/.test-runs"

# The start time of process $1, as the kernel counts it; nothing when it has ended.
started() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  read -r -a fields <<<"${stat##*) }"
  case ${fields[0]} in Z | X | x) return 0 ;; esac
  echo "${fields[19]}"
}

# The runs that go on; with --prune, the files of the ended ones are removed.
live_runs() {
  local record pid
  for record in "$runs"/[0-9]*; do
    [ -f "$record" ] || continue
    pid=${record##*/}
    if [ "$(started "$pid")" = "$(cat "$record" 2>/dev/null)" ]; then
      echo "$pid"
    elif [ "${1:-}" = --prune ]; then
      rm -f "$record"
    fi
  done
}

# Held until this script ends. What it starts must close it (9>&-), or that holds it too.
lock() {
  mkdir -p "$runs"
  exec 9>"$runs/lock"
  flock -w 300 9 || { echo "wine-server: $runs/lock is held by another run for 300 s" >&2; exit 1; }
}

# A persistent server, unless one is there; exit status 2 when one is.
persistent_server() {
  local status=0
  wineserver -p </dev/null >/dev/null 2>&1 9>&- || status=$?
  [ "$status" -eq 0 ] || return "$status"
  # The session's own processes (services.exe and the services it starts, the desktop's
  # explorer.exe) live as long as the server now. Started here, they hold no test's output:
  # a Wine program hands its standard error on to the processes it starts, and ctest waits for
  # the end of a test's output.
  if ! wineboot </dev/null >/dev/null 2>&1 9>&-; then
    echo "wine-server: wineboot could not start the session of $WINEPREFIX" >&2
    return 1
  fi
}

# A server no run started (a program's, or one left by a run that ended without its watcher)
# ends with its programs; it is stopped when they take longer than half a minute.
end_other_server() {
  timeout 30 wineserver -w 9>&- || { wineserver -k 9>&- 2>/dev/null || true; wineserver -w 9>&-; }
}

start() {
  local run=$1 since status attempt
  since=$(started "$run")
  [ -n "$since" ] || { echo "wine-server: process $run of the run has ended" >&2; exit 1; }
  lock
  [ -f "$WINEPREFIX/system.reg" ] || bash "$here/../scripts/setup.d/wine.sh" 9>&-
  if [ -n "$(live_runs --prune)" ]; then
    # The server of the runs that go on; started anew if it was stopped from outside.
    status=0
    persistent_server || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || exit 1
  else
    for attempt in 1 2 3 4 5; do
      end_other_server
      status=0
      persistent_server || status=$?
      [ "$status" -eq 0 ] && break
      # 2: a program's server came up in between.
      if [ "$status" -ne 2 ] || [ "$attempt" -eq 5 ]; then
        echo "wine-server: no persistent server for $WINEPREFIX (wineserver -p: $status)" >&2
        exit 1
      fi
    done
  fi
  if [ "$(cat "$runs/$run" 2>/dev/null)" != "$since" ]; then
    echo "$since" >"$runs/$run"
    setsid "$here/wine-server.sh" watch "$run" "$since" </dev/null >/dev/null 2>&1 9>&- &
  fi
}

# Ends the run of process $1 (started at $2, when given); the last run stops the server.
stop() {
  local run=$1 since=${2:-}
  lock
  [ -f "$runs/$run" ] || return 0
  [ -z "$since" ] || [ "$(cat "$runs/$run")" = "$since" ] || return 0
  rm -f "$runs/$run"
  if [ -z "$(live_runs --prune)" ]; then
    wineserver -k 9>&- 2>/dev/null || true
    wineserver -w 9>&-
  fi
}

case "${1:-}" in
  start) start "$PPID" ;;
  stop) stop "$PPID" ;;
  serving) [ -n "$(live_runs)" ] ;;
  watch)
    while [ "$(started "$2")" = "$3" ]; do sleep 1; done
    stop "$2" "$3"
    ;;
  *)
    echo "usage: cmake/wine-server.sh start|stop|serving" >&2
    exit 2
    ;;
esac
