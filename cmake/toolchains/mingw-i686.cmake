# Cross-building the Windows tools for x86 (32-bit) with Debian's MinGW-w64.
# A device library built for 32-bit Windows loads only into a 32-bit
# program, so a station with such a library needs this build.
#   cmake -S . -B build-windows-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(OVERTA_MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
