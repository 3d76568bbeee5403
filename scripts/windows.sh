#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds the tools with
# MinGW-w64 for x64 (build-windows-x64/) and x86 (build-windows-x86/), and
# runs the x64 tests under Wine, in a Wine prefix of the build folder's own.
# Exits non-zero when anything fails.
#
# The x86 build is compiled and linked; its tests need a kernel that runs
# 32-bit programs and Wine's 32-bit side (Debian's wine32, of the i386
# architecture), which our build machines lack. Where both are there,
# OVERTA_WINE32=/usr/lib/wine/wine runs them too.
#
# Which folders build for Windows so far is listed in the top-level
# CMakeLists.txt.
#
# The Windows tests that drive a simulated controller reach a Linux ovsim
# over TCP (the tests' own HidBridge.dll), and the process tests compare the
# Windows tools' runs with the Linux tools': those are built first, in the
# Linux build folder build/, which is passed as OVERTA_HOST_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh windows

configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

if [ ! -e build/CMakeCache.txt ]; then
  cmake -S . -B build "${configure[@]}"
fi
cmake --build build -j "$(nproc)" --target ovsim oVertaUpdate ovimage devcon oVerta8350Suite

for build in x64:mingw-x86_64 x86:mingw-i686; do
  arch=${build%%:*}
  toolchain=${build#*:}
  cmake -S . -B "build-windows-$arch" "${configure[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" -DOVERTA_HOST_BUILD="$root/build"
  cmake --build "build-windows-$arch" -j "$(nproc)"
done

# One Wine server per run: each test program's start then costs a fraction
# of a second instead of starting a server of its own.
status=0
run_tests() {
  local build=$1 prefix=$root/$1/wine-prefix
  scripts/wine-run.sh --server "$prefix"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
  scripts/wine-run.sh --stop "$prefix"
}
run_tests build-windows-x64
if [ -n "${OVERTA_WINE32:-}" ]; then
  export OVERTA_WINE=$OVERTA_WINE32
  run_tests build-windows-x86
else
  echo "x86: built in build-windows-x86/; its tests not run (no OVERTA_WINE32: this machine runs no 32-bit programs)"
fi
exit $status
