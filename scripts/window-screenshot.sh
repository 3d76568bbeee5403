#!/usr/bin/env bash
# The README's picture of the update window: builds the window tests and runs
# their screenshot case, which updates a simulated controller on virtual time
# and takes the window half-way through the download. No display is needed
# (Qt's offscreen platform). Writes docs/update-window.png, or the path given.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${OVERTA_BUILD_DIR:-build}
out=${1:-docs/update-window.png}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target gui_tests
mkdir -p "$(dirname "$out")"
OVERTA_SHOT_PATH="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")" \
  "$build/tests/gui/gui_tests" --gtest_filter=PageWindowTest.ScreenshotDuringADownload
echo "written: $out"
