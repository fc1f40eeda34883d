# Cross build for 32-bit Windows with the Debian mingw-w64 toolchain (i686, posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QMC_CROSS_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QMC_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QMC_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QMC_CROSS_TRIPLE}-windres)

# Libraries and headers come from the toolchain's sysroot and the static third-party prefix
# (scripts/win32-deps.sh), never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QMC_CROSS_TRIPLE})
if(DEFINED QMC_WIN32_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QMC_WIN32_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
