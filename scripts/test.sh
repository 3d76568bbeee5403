#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs every
# test. Exits non-zero when anything fails.
#
# OVERTA_SANITIZE=1 builds and runs the whole suite with the address and
# undefined-behaviour sanitizers (LeakSanitizer on) in build-asan/: every
# program the tests start is built the same way, each sanitizer writes its
# findings to build-asan/sanitizer-logs/, and any finding there fails the run
# even when the test that started the program passed. Leaks of third-party
# code that allocates once for the life of a process are suppressed in
# tests/lsan.supp, one commented line each; nothing of ours goes there.
#
# Then, except in the sanitizer run, the Windows build and its tests under
# Wine (scripts/windows.sh: the same sources cross-built for x64 and x86,
# the x64 tests, the station zips), on top of this build's Linux tools.
# OVERTA_WINDOWS=0 leaves it out. Each half prints its time.
#
# OVERTA_HOLD_REAL_LOCKS=1 (CI sets it) keeps the real single-instance names
# of oVertaUpdate and oVerta8350Suite bound while the tests run, as a station
# running both would: the tests must pass beside them. Never set it on a
# station, where it would keep the real tools from starting.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache > /dev/null; then
  # Paths relative to the checkout, so a fresh clone elsewhere reuses the
  # cache of an earlier one.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ "${OVERTA_SANITIZE:-}" = 1 ]; then
  build=${OVERTA_BUILD_DIR:-build-asan}
  configure+=(-DOVERTA_SANITIZE=ON -DOVERTA_BENCH=OFF)
  logs=$root/$build/sanitizer-logs
  rm -rf "$logs"
  mkdir -p "$logs"
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$logs/asan"
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"
else
  build=${OVERTA_BUILD_DIR:-build}
fi

began=$SECONDS
cmake -S . -B "$build" "${configure[@]}"
cmake --build "$build" -j "$(nproc)"

if [ "${OVERTA_HOLD_REAL_LOCKS:-}" = 1 ]; then
  "$build/tests/overta_hold_locks" OVERTA_UPDATE OVERTA_8350_SUITE > "$build/hold-locks.out" 2>&1 &
  holder=$!
  trap 'kill "$holder" 2> /dev/null || true' EXIT
  for _ in $(seq 50); do grep -q OVERTA_8350_SUITE "$build/hold-locks.out" && break; sleep 0.1; done
  cat "$build/hold-locks.out"
  kill -0 "$holder"
fi

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
echo "== Linux build and tests: $((SECONDS - began)) s"

if [ "${OVERTA_SANITIZE:-}" != 1 ] && [ "${OVERTA_WINDOWS:-1}" != 0 ]; then
  began=$SECONDS
  OVERTA_BUILD_DIR=$build bash scripts/windows.sh || status=$?
  echo "== Windows build and tests: $((SECONDS - began)) s"
fi

if [ "${OVERTA_SANITIZE:-}" = 1 ]; then
  findings=$(find "$logs" -type f | wc -l)
  if [ "$findings" -gt 0 ]; then
    echo "sanitizer findings: $findings report(s)"
    for report in "$logs"/*; do echo "== $report"; head -n 60 "$report"; done
    status=1
  else
    echo "sanitizer findings: none"
  fi
fi
exit $status
