# 32-bit Windows: the real Win32 API from mingw-w64, static third-party libraries from the
# prefix scripts/win32-deps.sh builds, everything linked statically so the DLL imports system
# DLLs only. Configure with -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
# -DQMC_WIN32_PREFIX=<prefix>.
if(NOT QMC_WIN32_PREFIX OR NOT EXISTS ${QMC_WIN32_PREFIX}/lib/libcairo.a)
  message(FATAL_ERROR "QMC_WIN32_PREFIX must name the prefix built by scripts/win32-deps.sh")
endif()

# Benchmarks are measured on the native build only.
set(QMC_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# NOMINMAX: <windows.h> must not turn std::min/std::max into macros.
add_compile_definitions(NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
include_directories(SYSTEM ${QMC_WIN32_PREFIX}/include ${QMC_WIN32_PREFIX}/include/cairo)
# No libstdc++, libgcc or winpthread DLLs beside the plug-in: everything static.
add_link_options(-static -static-libgcc -static-libstdc++)

set(QMC_WIN32_CAIRO ${QMC_WIN32_PREFIX}/lib/libcairo.a)
set(QMC_SYSTEM_LIBS
  ${QMC_WIN32_CAIRO}
  ${QMC_WIN32_PREFIX}/lib/libpixman-1.a
  ${QMC_WIN32_PREFIX}/lib/libpng16.a
  /usr/${QMC_CROSS_TRIPLE}/lib/libz.a
  user32 gdi32 comdlg32 shell32 advapi32 ole32 wininet msimg32 winmm)
set(QMC_HOST_LIBS user32 gdi32)

# Test programs are 32-bit Windows executables: CTest runs them through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)

# The knob film strip is drawn by the native generator: a small native build of this same
# source tree that makes only the strip.
include(ExternalProject)
set(QMC_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(QMC_WIN32_KNOB_PNG ${QMC_NATIVE_DIR}/knob_strip.png)
ExternalProject_Add(qmc_native_knob_strip
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${QMC_NATIVE_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQMC_TESTS=OFF -DQMC_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${QMC_NATIVE_DIR} --target qmc_knob_strip
  BUILD_BYPRODUCTS ${QMC_WIN32_KNOB_PNG}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# The knob strip as resource type "PNG", id QMC_KNOB_STRIP_RESOURCE_ID.
set(QMC_WIN32_RC ${CMAKE_BINARY_DIR}/generated/KnobStrip.rc)
configure_file(${CMAKE_SOURCE_DIR}/packaging/KnobStrip.rc.in ${QMC_WIN32_RC} @ONLY)
set_source_files_properties(${QMC_WIN32_RC} PROPERTIES OBJECT_DEPENDS ${QMC_WIN32_KNOB_PNG})

# The module links the plug-in statically, carries the resources and exports the two entry
# points plus cairo's public functions. The export list is made from the cairo archive itself,
# so it always matches what is linked.
function(qmc_win32_link_plugin target)
  set(def ${CMAKE_BINARY_DIR}/generated/QuenMarzelController.def)
  set(prefix "")
  if(QMC_WIN32_ARCH STREQUAL "i686")
    set(prefix "_")
  endif()
  add_custom_command(OUTPUT ${def}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DARCHIVE=${QMC_WIN32_CAIRO} -DPREFIX=${prefix}
            -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/QuenMarzelController.def.in -DOUTPUT=${def}
            -P ${CMAKE_SOURCE_DIR}/packaging/MakeExports.cmake
    DEPENDS ${QMC_WIN32_CAIRO} ${CMAKE_SOURCE_DIR}/packaging/QuenMarzelController.def.in
            ${CMAKE_SOURCE_DIR}/packaging/MakeExports.cmake
    COMMENT "Listing the module's exports")
  target_sources(${target} PRIVATE ${def} ${CMAKE_SOURCE_DIR}/packaging/QuenMarzelController.rc)
  target_link_libraries(${target} PRIVATE
    -Wl,--whole-archive qmc_plugin -Wl,--no-whole-archive qmc_raster ${QMC_SYSTEM_LIBS}
    -Wl,--no-undefined)
endfunction()

# Runs once the whole tree is configured, when the targets exist. The module and every test
# program carry the resources (the Linux layer gives them to every program that links the raster
# library), so resource lookups in the running module behave alike on both targets.
function(qmc_win32_finish)
  qmc_win32_link_plugin(QuenMarzelController)
  qmc_win32_add_resources(QuenMarzelController)
  if(QMC_TESTS)
    get_property(test_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${test_targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        qmc_win32_add_resources(${target})
      endif()
    endforeach()
  endif()
endfunction()

function(qmc_win32_add_resources target)
  target_sources(${target} PRIVATE ${QMC_WIN32_RC})
  add_dependencies(${target} qmc_native_knob_strip)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qmc_win32_finish)
