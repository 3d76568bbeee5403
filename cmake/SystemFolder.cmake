# Which system's folder of platform code (and of its tests) this build
# takes: posix/ or win32/, each file in it named with the matching prefix
# (platform/posix/PosixNamedMutex.cpp, platform/win32/Win32NamedMutex.cpp).
if(WIN32)
  set(OVERTA_SYSTEM win32)
  set(OVERTA_SYSTEM_PREFIX Win32)
else()
  set(OVERTA_SYSTEM posix)
  set(OVERTA_SYSTEM_PREFIX Posix)
endif()
