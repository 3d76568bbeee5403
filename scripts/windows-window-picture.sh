#!/usr/bin/env bash
# Remakes docs/windows-update-window.png: oVertaUpdate.exe's sheet under
# Wine, photographed mid-download by the window process test
# (tests/win32/window-process-test.sh) on a display of its own. Needs the
# Windows x64 build and the Linux build beside it (bash scripts/windows.sh
# makes both) and ImageMagick's convert (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if ! dpkg -s imagemagick > /dev/null 2>&1; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q imagemagick
fi
host=$(cd "${OVERTA_BUILD_DIR:-build}" && pwd)
build=$root/build-windows-x64
HOST_BUILD=$host \
UPDATE_EXE=$build/apps/oVertaUpdate/oVertaUpdate.exe \
SUITE_EXE=$build/apps/oVerta8350Suite/oVerta8350Suite.exe \
OBSERVER_EXE=$build/tests/win32/WindowRunObserver.exe \
DEVICE_FOLDER=$build/tests/ovsim_device \
WINE_WITH_DISPLAY=$root/scripts/wine-with-display.sh \
DISPLAY_PREFIX=$build/wine-prefix-display \
TMPDIR=$build/tests/win32 \
PICTURE=$root/docs/windows-update-window.png \
  tests/win32/window-process-test.sh
