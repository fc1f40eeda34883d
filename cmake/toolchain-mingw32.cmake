# Cross build for Windows with the Debian mingw-w64 toolchain (posix threads). The product is
# the 32-bit build (QMC_WIN32_ARCH i686, the default); x86_64 builds the same sources as a 64-bit
# Windows program, for machines whose kernel cannot execute 32-bit code under Wine.
if(NOT QMC_WIN32_ARCH)
  set(QMC_WIN32_ARCH i686)
endif()
# try_compile projects read this file again and must see the same choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QMC_WIN32_ARCH QMC_WIN32_PREFIX)

set(CMAKE_SYSTEM_NAME Windows)
if(QMC_WIN32_ARCH STREQUAL "i686")
  set(CMAKE_SYSTEM_PROCESSOR x86)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()

set(QMC_CROSS_TRIPLE ${QMC_WIN32_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${QMC_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QMC_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QMC_CROSS_TRIPLE}-windres)
set(CMAKE_NM ${QMC_CROSS_TRIPLE}-nm)
set(CMAKE_AR ${QMC_CROSS_TRIPLE}-ar)
set(CMAKE_RANLIB ${QMC_CROSS_TRIPLE}-ranlib)

# Libraries and headers come from the toolchain's sysroot and the static third-party prefix
# (scripts/win32-deps.sh), never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QMC_CROSS_TRIPLE})
if(QMC_WIN32_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QMC_WIN32_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
