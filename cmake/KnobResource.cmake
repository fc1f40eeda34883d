# The knob film strip: drawn at build time by our generator into build/knob_strip.png.
# On Linux the PNG is embedded in qmc_raster and served as resource "PNG"
# QMC_KNOB_STRIP_RESOURCE_ID of the module that links it (KnobStripResource.cpp.in); the
# Windows build puts the same file into its resource script.
set(QMC_KNOB_STRIP_PNG ${CMAKE_BINARY_DIR}/knob_strip.png)

if(NOT CMAKE_CROSSCOMPILING)
  add_executable(qmc_knobgen ${CMAKE_SOURCE_DIR}/tools/knobgen/KnobGen.cpp
    ${CMAKE_SOURCE_DIR}/raster/GFX_MemBitmap.cpp ${CMAKE_SOURCE_DIR}/raster/RasterFill.cpp
    ${CMAKE_SOURCE_DIR}/raster/RasterLine.cpp ${CMAKE_SOURCE_DIR}/raster/RasterDisc.cpp)
  target_include_directories(qmc_knobgen PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/include)
  target_link_libraries(qmc_knobgen PRIVATE PNG::PNG)
  add_custom_command(OUTPUT ${QMC_KNOB_STRIP_PNG}
    COMMAND qmc_knobgen ${QMC_KNOB_STRIP_PNG}
    DEPENDS qmc_knobgen
    COMMENT "Drawing the knob film strip")
  add_custom_target(qmc_knob_strip ALL DEPENDS ${QMC_KNOB_STRIP_PNG})
endif()

if(NOT WIN32)
  set(knob_source ${CMAKE_BINARY_DIR}/generated/KnobStripResource.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/KnobStripResource.cpp.in ${knob_source} @ONLY)
  target_sources(qmc_raster PRIVATE ${knob_source})
  set_source_files_properties(${knob_source} PROPERTIES OBJECT_DEPENDS ${QMC_KNOB_STRIP_PNG})
  target_link_options(qmc_raster INTERFACE "LINKER:--undefined=QmcKnobStripAnchor")
endif()
