# Native Linux: Win32 calls go to our own headless layer in platform/.
find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

file(GLOB QMC_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
add_library(qmc_platform STATIC ${QMC_PLATFORM_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(qmc_platform PUBLIC
  ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR})
target_compile_options(qmc_platform PRIVATE -Wall -Wextra)
target_link_libraries(qmc_platform PUBLIC
  PkgConfig::CAIRO PkgConfig::FONTCONFIG PkgConfig::FREETYPE PNG::PNG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(qmc_platform PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

set(QMC_SYSTEM_LIBS qmc_platform)
set(QMC_HOST_LIBS ${CMAKE_DL_LIBS} Threads::Threads)
