#!/usr/bin/env bash
# The README's picture of the line page: builds ovhistory and the page's
# tests and runs their screenshot case, which fills a history of three
# stations over two weeks (one unit in its download), serves it with
# `ovhistory serve` and takes the page in Debian's headless chromium. Writes
# docs/line-page.png, or the path given.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${OVERTA_BUILD_DIR:-build}
out=${1:-docs/line-page.png}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target linepage_process_tests
mkdir -p "$(dirname "$out")"
OVERTA_SHOT_PATH="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")" \
  "$build/tests/linepage/linepage_process_tests" --gtest_filter=LinePageBrowserTest.Screenshot
echo "written: $out"
