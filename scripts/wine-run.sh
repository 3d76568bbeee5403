#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#
#   scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
#   scripts/wine-run.sh --server PREFIX   (keep one Wine server for a run)
#   scripts/wine-run.sh --stop PREFIX     (end it, and every program in PREFIX)
#
# The Windows builds run their test programs through it (the toolchain
# files make it CMake's emulator, with PREFIX in the build folder), so a
# test run never touches the user's ~/.wine and two build folders never
# share a prefix. The prefix is made on first use; runs that start at the
# same moment wait for the one that makes it. The exit code is the
# program's (as Wine passes it on: its low byte).
#
# Every program start needs the prefix's Wine server; without one running,
# each start begins one (and it ends a few seconds after the last program).
# A test run keeps one for its whole length with --server and ends it with
# --stop.
#
# OVERTA_WINE names another Wine loader (default: Debian's wine64).
#
# Without a display Wine makes no windows, and a program run through this
# script gets none: its windows would otherwise go to the user's screen. A
# caller that has one of its own for it (a private Xvfb) names it in
# OVERTA_WINE_DISPLAY. A prefix should be used either always with a display
# or never: Wine's desktop keeps the screen size it first found (none
# without a display, hence a fixed 1024 x 768), so the programs of a prefix
# that began without one would see a screen of another size than their
# display's.
set -euo pipefail

mode=run
case "${1:-}" in
  --server) mode=server; shift ;;
  --stop) mode=stop; shift ;;
esac
if { [ $mode = run ] && [ $# -lt 2 ]; } || { [ $mode != run ] && [ $# -ne 1 ]; }; then
  echo "usage: $0 PREFIX PROGRAM [ARGUMENT...] | --server PREFIX | --stop PREFIX" >&2
  exit 2
fi
prefix=$1
shift

wine=${OVERTA_WINE:-/usr/lib/wine/wine64}
if [ ! -x "$wine" ]; then
  echo "$0: no Wine at $wine (bash scripts/windows.sh installs it)" >&2
  exit 2
fi

export WINEPREFIX=$prefix
# Wine's own diagnostics would mix with the programs' output, which tests
# read; a caller that wants them sets WINEDEBUG itself.
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET runtime and no HTML engine: nothing here needs them, and without
# them a new prefix is ready in seconds and asks nothing.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${OVERTA_WINE_DISPLAY:-}" ]; then export DISPLAY=$OVERTA_WINE_DISPLAY; fi

ready=$prefix/.overta-prefix-ready
if [ $mode != stop ] && [ ! -e "$ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$ready" ]; then
      "$wine" wineboot --init > /dev/null 2>&1 || true
      if [ ! -d "$prefix/drive_c" ]; then
        echo "$0: Wine could not make the prefix $prefix" >&2
        exit 2
      fi
      touch "$ready"
    fi
  ) 9> "$prefix.lock"
fi

wineserver=$(dirname "$wine")/wineserver
case $mode in
  # Persistent until --stop: no program start waits for a server to begin.
  # A server that is running already (the one that made the prefix ends a
  # few seconds after it) is waited out first, since only a new one can be
  # made persistent; one still there after a while is a persistent one of
  # an earlier --server, which serves as it is. The server keeps no stream
  # of the caller's open.
  # The first program of a server starts Wine's own background programs,
  # which inherit its output streams and live as long as the server: they
  # are started here, on no streams, so that no test's output stays open
  # (and no test waits on it) after the test has ended.
  server)
    timeout 20 "$wineserver" --wait || true
    "$wineserver" --persistent < /dev/null > /dev/null 2>&1 || true
    exec "$wine" wineboot < /dev/null > /dev/null 2>&1 ;;
  stop) exec "$wineserver" --kill ;;
  run) exec "$wine" "$@" ;;
esac
