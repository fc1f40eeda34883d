# The plug-in module: everything linked in, only the two VST entry points exported.
add_library(QuenMarzelController MODULE ${CMAKE_SOURCE_DIR}/vst/PluginModule.cpp)
set_target_properties(QuenMarzelController PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
target_include_directories(QuenMarzelController PRIVATE ${CMAKE_SOURCE_DIR})
if(NOT WIN32)
  # qmc_plugin and qmc_raster bring the shared layer with them as a link dependency, so their
  # archives go in by file and the layer by its own archive: the product module needs no other
  # file of ours. The version script makes every other symbol local, the layer's Win32 names
  # among them, so the module neither shows them to the host nor binds to a host's copy.
  # Links a product module: the given archives whole (the binding's entry points reach the rest
  # through them), the raster library and the layer, exporting only the names in exports_map.
  function(qmc_link_module target layer exports_map)
    set(archives ${ARGN})
    add_dependencies(${target} qmc_plugin qmc_raster ${archives})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/include)
    set(whole "")
    foreach(archive IN LISTS archives)
      list(APPEND whole $<TARGET_FILE:${archive}>)
    endforeach()
    target_link_libraries(${target} PRIVATE
      -Wl,--whole-archive ${whole} -Wl,--no-whole-archive $<TARGET_FILE:qmc_raster> ${layer}
      -Wl,--version-script=${exports_map} -Wl,--no-undefined)
    # What linking qmc_raster as a target would add (the knob strip's resource object).
    target_link_options(${target} PRIVATE $<TARGET_PROPERTY:qmc_raster,INTERFACE_LINK_OPTIONS>)
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${exports_map})
  endfunction()
  function(qmc_link_plugin_module target layer)
    qmc_link_module(${target} ${layer} ${CMAKE_SOURCE_DIR}/cmake/exports.map qmc_plugin)
  endfunction()
  qmc_link_plugin_module(QuenMarzelController qmc_platform_static)

  # The same plug-in on the shared layer, for tests and tools that drive the layer's hooks (fake
  # ports, scripted dialogs, the clock, window pixels) while the module is loaded: they reach the
  # plug-in's layer only when both use one copy. Same file name, in a folder of its own.
  add_library(QuenMarzelControllerSharedLayer MODULE ${CMAKE_SOURCE_DIR}/vst/PluginModule.cpp)
  set_target_properties(QuenMarzelControllerSharedLayer PROPERTIES
    PREFIX "" OUTPUT_NAME QuenMarzelController CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shared-layer
    BUILD_RPATH "$ORIGIN/.." BUILD_RPATH_USE_ORIGIN ON)
  target_include_directories(QuenMarzelControllerSharedLayer PRIVATE ${CMAKE_SOURCE_DIR})
  qmc_link_plugin_module(QuenMarzelControllerSharedLayer qmc_platform)
endif()
