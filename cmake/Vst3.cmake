# The VST3 plug-in: the binding in vst3/ as a library (the tests use its parts), and the module
# in its bundle, next to the VST2 module in the build folder:
#   Linux:   QuenMarzelController.vst3/Contents/x86_64-linux/QuenMarzelController.so
#   Windows: QuenMarzelController.vst3/Contents/x86_64-win/QuenMarzelController.vst3 (x86-win/ 32-bit)
# It exports GetPluginFactory and the platform's load calls only.
file(GLOB QMC_VST3_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/vst3/*.cpp)
list(FILTER QMC_VST3_SOURCES EXCLUDE REGEX "/vst3/Vst3Module\\.cpp$")
if(WIN32)
  list(FILTER QMC_VST3_SOURCES EXCLUDE REGEX "Linux\\.cpp$")
else()
  list(FILTER QMC_VST3_SOURCES EXCLUDE REGEX "Win32\\.cpp$")
endif()
add_library(qmc_vst3 STATIC ${QMC_VST3_SOURCES})
target_include_directories(qmc_vst3 PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(qmc_vst3 PRIVATE ${QMC_WARNINGS})
target_link_libraries(qmc_vst3 PUBLIC qmc_seam)
set_target_properties(qmc_vst3 PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

set(QMC_VST3_BUNDLE ${CMAKE_BINARY_DIR}/QuenMarzelController.vst3)
add_library(QuenMarzelControllerVst3 MODULE ${CMAKE_SOURCE_DIR}/vst3/Vst3Module.cpp)
target_include_directories(QuenMarzelControllerVst3 PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(QuenMarzelControllerVst3 PRIVATE ${QMC_WARNINGS})
set_target_properties(QuenMarzelControllerVst3 PROPERTIES
  PREFIX "" OUTPUT_NAME QuenMarzelController CXX_VISIBILITY_PRESET hidden)
if(WIN32)
  if(QMC_WIN32_ARCH STREQUAL "i686")
    set(QMC_VST3_ARCH_DIR x86-win)
    # The stdcall entry's decorated name, exported undecorated.
    set(QMC_VST3_FACTORY_EXPORT "GetPluginFactory=GetPluginFactory@0")
  else()
    set(QMC_VST3_ARCH_DIR x86_64-win)
    set(QMC_VST3_FACTORY_EXPORT "GetPluginFactory")
  endif()
  set(QMC_VST3_DEF ${CMAKE_BINARY_DIR}/generated/QuenMarzelControllerVst3.def)
  file(WRITE ${QMC_VST3_DEF}
    "LIBRARY QuenMarzelController.vst3\nEXPORTS\n  ${QMC_VST3_FACTORY_EXPORT}\n  InitDll\n  ExitDll\n")
  set_target_properties(QuenMarzelControllerVst3 PROPERTIES SUFFIX ".vst3"
    LIBRARY_OUTPUT_DIRECTORY ${QMC_VST3_BUNDLE}/Contents/${QMC_VST3_ARCH_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${QMC_VST3_BUNDLE}/Contents/${QMC_VST3_ARCH_DIR})
  target_sources(QuenMarzelControllerVst3 PRIVATE ${QMC_VST3_DEF} ${CMAKE_SOURCE_DIR}/packaging/QuenMarzelController.rc)
  target_link_libraries(QuenMarzelControllerVst3 PRIVATE
    -Wl,--whole-archive qmc_vst3 qmc_seam qmc_plugin -Wl,--no-whole-archive qmc_raster ${QMC_SYSTEM_LIBS}
    -Wl,--no-undefined)
  qmc_win32_add_resources(QuenMarzelControllerVst3)
else()
  set(QMC_VST3_ARCH_DIR x86_64-linux)
  set_target_properties(QuenMarzelControllerVst3 PROPERTIES SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QMC_VST3_BUNDLE}/Contents/${QMC_VST3_ARCH_DIR})
  qmc_link_module(QuenMarzelControllerVst3 qmc_platform_static ${CMAKE_SOURCE_DIR}/vst3/exports.map
    qmc_vst3 qmc_seam qmc_plugin)
endif()
# Where the tests find the module: relative to the build folder on Windows (a Unix path means
# nothing to a Windows program), absolute elsewhere.
if(WIN32)
  set(QMC_VST3_MODULE_PATH QuenMarzelController.vst3/Contents/${QMC_VST3_ARCH_DIR}/QuenMarzelController.vst3)
else()
  set(QMC_VST3_MODULE_PATH ${QMC_VST3_BUNDLE}/Contents/${QMC_VST3_ARCH_DIR}/QuenMarzelController.so)
endif()
