# The plug-in module: everything linked in, only the two VST entry points exported.
add_library(QuenMarzelController MODULE ${CMAKE_SOURCE_DIR}/vst/PluginModule.cpp)
set_target_properties(QuenMarzelController PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden BUILD_RPATH "$ORIGIN")
target_include_directories(QuenMarzelController PRIVATE ${CMAKE_SOURCE_DIR})
if(NOT WIN32)
  target_link_libraries(QuenMarzelController PRIVATE
    -Wl,--whole-archive qmc_plugin -Wl,--no-whole-archive qmc_raster ${QMC_SYSTEM_LIBS}
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/exports.map -Wl,--no-undefined)
  set_target_properties(QuenMarzelController PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/exports.map)
endif()
