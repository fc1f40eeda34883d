# The LV2 bundle (Linux): build/QuenMarzelController.lv2/ holding manifest.ttl, the plug-in's
# Turtle and the module. The Turtle is written at build time from the seam's parameter table by
# lv2_turtle, so the ports hosts read are the ports the module has.
if(NOT WIN32)
  set(QMC_LV2_BUNDLE_DIR ${CMAKE_BINARY_DIR}/QuenMarzelController.lv2)

  add_library(qmc_lv2 STATIC lv2/Lv2Plugin.cpp lv2/Lv2Editor.cpp lv2/Lv2PortLayout.cpp)
  target_include_directories(qmc_lv2 PUBLIC ${CMAKE_SOURCE_DIR} ${QMC_VERSION_DIR})
  target_compile_options(qmc_lv2 PRIVATE ${QMC_WARNINGS})
  target_link_libraries(qmc_lv2 PUBLIC qmc_seam PkgConfig::X11)
  set_target_properties(qmc_lv2 PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  add_executable(lv2_turtle lv2/Lv2TurtleMain.cpp lv2/Lv2Turtle.cpp)
  target_compile_options(lv2_turtle PRIVATE ${QMC_WARNINGS})
  target_link_libraries(lv2_turtle PRIVATE qmc_lv2)
  # The controller it builds keeps its settings in a folder of the build, not the user's.
  set(QMC_LV2_TURTLE_FILES ${QMC_LV2_BUNDLE_DIR}/manifest.ttl ${QMC_LV2_BUNDLE_DIR}/QuenMarzelController.ttl)
  add_custom_command(OUTPUT ${QMC_LV2_TURTLE_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QMC_LV2_BUNDLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${CMAKE_BINARY_DIR}/lv2-turtle-data
            $<TARGET_FILE:lv2_turtle> ${QMC_LV2_BUNDLE_DIR}
    DEPENDS lv2_turtle
    COMMENT "Writing the LV2 bundle's Turtle")
  add_custom_target(qmc_lv2_turtle ALL DEPENDS ${QMC_LV2_TURTLE_FILES})

  # The module: the binding and everything below it linked in, only the two LV2 entry points
  # exported.
  add_library(QuenMarzelControllerLv2 MODULE lv2/Lv2Module.cpp)
  set_target_properties(QuenMarzelControllerLv2 PROPERTIES
    PREFIX "" OUTPUT_NAME QuenMarzelController CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${QMC_LV2_BUNDLE_DIR})
  target_include_directories(QuenMarzelControllerLv2 PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(QuenMarzelControllerLv2 PRIVATE ${QMC_WARNINGS})
  qmc_link_module(QuenMarzelControllerLv2 qmc_platform_static ${CMAKE_SOURCE_DIR}/cmake/lv2-exports.map
    qmc_lv2 qmc_seam qmc_plugin)
  add_dependencies(QuenMarzelControllerLv2 qmc_lv2_turtle)
endif()
