#!/usr/bin/env bash
# Runs a Windows program under Wine with a display of its own: a private
# Xvfb on a display number the X server picks itself (-displayfd), so no
# display of the machine's is taken or shown on. Usage:
#
#   scripts/wine-with-display.sh PREFIX PROGRAM [ARGUMENT...]
#
# PREFIX is a Wine prefix kept for programs with a display (see
# scripts/wine-run.sh: Wine's desktop keeps the screen size it first
# found). The screen is OVERTA_SCREEN (default 1280x1024x24). The display is
# in OVERTA_WINE_DISPLAY for the program's children too; the prefix's Wine
# server is ended afterwards, before the X server, so no Wine program is
# left on a display that is gone. The exit code is the program's.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1
shift
numbers=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${OVERTA_SCREEN:-1280x1024x24}" -nolisten tcp 3> "$numbers" > /dev/null 2>&1 &
xvfb=$!
stop() {
  "$here/wine-run.sh" --stop "$prefix" > /dev/null 2>&1 || true
  kill "$xvfb" 2> /dev/null || true
  wait "$xvfb" 2> /dev/null || true
  rm -f "$numbers"
}
trap stop EXIT
for _ in $(seq 1 500); do
  [ -s "$numbers" ] && break
  kill -0 "$xvfb" 2> /dev/null || { echo "$0: Xvfb did not start" >&2; exit 2; }
  sleep 0.02
done
[ -s "$numbers" ] || { echo "$0: Xvfb gave no display number" >&2; exit 2; }
export OVERTA_WINE_DISPLAY=:$(head -n 1 "$numbers")
# Wine's windows unmanaged: with no window manager on the display, Wine
# would wait for one (seconds for every window it shows), and it draws the
# windows' captions and frames itself, as the desktop does. Set once per
# prefix.
unmanaged=$prefix/.overta-unmanaged-windows
if [ ! -e "$unmanaged" ]; then
  "$here/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null
  mkdir -p "$prefix" && touch "$unmanaged"
fi
code=0
"$here/wine-run.sh" "$prefix" "$@" || code=$?
exit $code
