# What both MinGW-w64 toolchain files share; each sets OVERTA_MINGW_TARGET
# (the compilers' target triple) and CMAKE_SYSTEM_PROCESSOR first.
#
# Debian's compilers with the posix thread model: std::thread, std::mutex
# and std::condition_variable need it (the win32 model has none of them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${OVERTA_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OVERTA_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${OVERTA_MINGW_TARGET}-windres)

# Libraries and headers of the target only; programs (code generators,
# CMake's own tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${OVERTA_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and the thread library linked in: a station copies
# the executables into a folder and runs them, and they must need no DLL but
# the system's own (no libstdc++-6.dll, libgcc_s_*.dll, libwinpthread-1.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs (and anything else CMake runs from the build) run under
# Wine, in a prefix of the build folder's own: never the user's ~/.wine.
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)

# A release build carries no symbols: not ours, and not those of the
# runtime libraries linked in.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
