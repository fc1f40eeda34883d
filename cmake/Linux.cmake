# Native Linux: Win32 calls go to our own headless layer in platform/.
find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# The layer shows editors in the host's X11 window when there is a display (x11_screen.cpp).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
# WinMM's MIDI output functions go to the ALSA sequencer (mm_midi_out.cpp).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# File dialogs ask the desktop's portal on the D-Bus session bus first (file_chooser_portal.cpp).
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)

file(GLOB QMC_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
# The layer is compiled once and linked two ways.
add_library(qmc_platform_objects OBJECT ${QMC_PLATFORM_SOURCES})
target_include_directories(qmc_platform_objects PUBLIC
  ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR})
target_compile_options(qmc_platform_objects PRIVATE ${QMC_WARNINGS})
target_link_libraries(qmc_platform_objects PUBLIC
  PkgConfig::CAIRO PkgConfig::FONTCONFIG PkgConfig::FREETYPE PkgConfig::X11 PkgConfig::ALSA PkgConfig::DBUS PNG::PNG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
# As a shared library, like the system DLLs it stands for: a host program, a module built on it
# and the tests all talk to one instance of it (one window list, one clock, one set of hooks).
add_library(qmc_platform SHARED)
target_link_libraries(qmc_platform PUBLIC qmc_platform_objects)
# As an archive for the product module, which carries its own copy inside: a user copies one
# file, and the module's export list keeps the layer's Win32 names out of the host's sight.
add_library(qmc_platform_static STATIC)
target_link_libraries(qmc_platform_static PUBLIC qmc_platform_objects)

set(QMC_SYSTEM_LIBS qmc_platform)
set(QMC_HOST_LIBS qmc_platform PkgConfig::X11 ${CMAKE_DL_LIBS} Threads::Threads)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN")
