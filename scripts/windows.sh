#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds the tools with
# MinGW-w64 for x64 (build-windows-x64/) and x86 (build-windows-x86/), runs
# the x64 tests under Wine in a Wine prefix of the build folder's own, and
# packs the station zips and installers:
#
#   dist/overta-tools-<version>-win64.zip and .msi   for a 64-bit HidBridge.dll
#   dist/overta-tools-<version>-win32.zip and .msi   for a 32-bit HidBridge.dll
#
# each with oVertaUpdate.exe, oVerta8350Suite.exe, ovimage.exe, ovhistory.exe
# and the station's README.txt (docs/windows-station.txt); never the tests'
# own HidBridge.dll or devcon.exe. A zip is packed only when every executable
# in it imports system DLLs alone; the installer (installer/, built with
# wixl) holds the same files and is checked with msiinfo
# (installer/check-msi.sh). Exits non-zero when anything fails.
#
# The x86 build makes the shipped tools only: its tests need a kernel that
# runs 32-bit programs and Wine's 32-bit side (Debian's wine32, of the i386
# architecture), which our build machines lack. Where both are there,
# OVERTA_WINE32=/usr/lib/wine/wine builds and runs them too.
#
# Which folders build for Windows is listed in the top-level CMakeLists.txt.
#
# The Windows tests that drive a simulated controller reach a Linux ovsim
# over TCP (the tests' own HidBridge.dll), and the process tests compare the
# Windows tools' runs with the Linux tools': those are built first, in the
# Linux build folder (build/, or OVERTA_BUILD_DIR), which is passed as
# OVERTA_HOST_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh windows

launcher=()
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

host=${OVERTA_BUILD_DIR:-build}
if [ ! -e "$host/CMakeCache.txt" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$host" -j "$(nproc)" --target ovsim oVertaUpdate ovimage devcon oVerta8350Suite ovhistory
host=$(cd "$host" && pwd)

tools=(oVertaUpdate oVerta8350Suite ovimage ovhistory)
# Release: what a station runs carries no debugging information.
for build in x64:mingw-x86_64 x86:mingw-i686; do
  arch=${build%%:*}
  toolchain=${build#*:}
  cmake -S . -B "build-windows-$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" -DOVERTA_HOST_BUILD="$host"
  if [ "$arch" = x64 ] || [ -n "${OVERTA_WINE32:-}" ]; then
    cmake --build "build-windows-$arch" -j "$(nproc)"
  else
    cmake --build "build-windows-$arch" -j "$(nproc)" --target "${tools[@]}"
  fi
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
  echo "x86: the tools built in build-windows-x86/; its tests not run (no OVERTA_WINE32: this machine runs no 32-bit programs)"
fi

# The DLLs every Windows installation has; an executable that imports
# anything else (the MinGW runtime's libstdc++-6.dll, libgcc_s_*.dll,
# libwinpthread-1.dll) would not start on a station.
system_dlls=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll comdlg32.dll comctl32.dll
  bcrypt.dll ws2_32.dll msvcrt.dll)
version=$(sed -n 's/.*kProgramVersion = "\([^"]*\)".*/\1/p' updater/page/UpdatePage.h)
[ -n "$version" ] || { echo "$0: no program version in updater/page/UpdatePage.h" >&2; exit 1; }
mkdir -p dist
pack() {
  local build=$1 objdump=$2 zip=$root/dist/overta-tools-$version-$3.zip
  local stage=$root/$build/zip
  rm -rf "$stage" "$zip"
  mkdir -p "$stage"
  for tool in "${tools[@]}"; do
    local exe
    exe=$(find "$build/apps/$tool" -maxdepth 1 -name "$tool.exe")
    local dll
    for dll in $("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
      if [[ " ${system_dlls[*]} " != *" $dll "* ]]; then
        echo "$0: $exe imports $dll, which a station does not have" >&2
        return 1
      fi
    done
    cp "$exe" "$stage/"
  done
  # The station reads it in Notepad: CR LF.
  sed 's/$/\r/' docs/windows-station.txt > "$stage/README.txt"
  (cd "$stage" && cmake -E tar cf "$zip" --format=zip -- "${tools[@]/%/.exe}" README.txt)
  echo "packed $zip"
}
# The installer of the same files as the zip, from the zip's folder.
pack_msi() {
  local build=$1 arch=$2 msi=$root/dist/overta-tools-$version-$3.msi
  rm -f "$msi"
  installer/build-msi.sh "$arch" "$version" "$root/$build/zip" "$msi" && installer/check-msi.sh "$msi" "$arch" "$version" \
    && echo "packed $msi"
}
pack build-windows-x64 x86_64-w64-mingw32-objdump win64 && pack_msi build-windows-x64 x64 win64 || status=1
pack build-windows-x86 i686-w64-mingw32-objdump win32 && pack_msi build-windows-x86 x86 win32 || status=1
exit $status
