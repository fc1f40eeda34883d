# The CLAP plug-in (clap/): the binding as a library for the tests, and the product module
# QuenMarzelController.clap, exporting only clap_entry.
file(GLOB QMC_CLAP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/clap/*.cpp)
list(FILTER QMC_CLAP_SOURCES EXCLUDE REGEX "/clap/ClapModule\\.cpp$")
add_library(qmc_clap STATIC ${QMC_CLAP_SOURCES})
target_include_directories(qmc_clap PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(qmc_clap PRIVATE ${QMC_WARNINGS})
target_link_libraries(qmc_clap PUBLIC qmc_seam)
set_target_properties(qmc_clap PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(QuenMarzelControllerClap MODULE ${CMAKE_SOURCE_DIR}/clap/ClapModule.cpp)
set_target_properties(QuenMarzelControllerClap PROPERTIES
  PREFIX "" OUTPUT_NAME QuenMarzelController SUFFIX .clap CXX_VISIBILITY_PRESET hidden)
target_include_directories(QuenMarzelControllerClap PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(QuenMarzelControllerClap PRIVATE ${QMC_WARNINGS})
if(WIN32)
  set(QMC_CLAP_DEF ${CMAKE_SOURCE_DIR}/packaging/QuenMarzelControllerClap.def)
  target_sources(QuenMarzelControllerClap PRIVATE ${QMC_CLAP_DEF} ${CMAKE_SOURCE_DIR}/packaging/QuenMarzelController.rc)
  target_link_libraries(QuenMarzelControllerClap PRIVATE
    -Wl,--whole-archive qmc_clap qmc_seam qmc_plugin -Wl,--no-whole-archive qmc_raster ${QMC_SYSTEM_LIBS}
    -Wl,--no-undefined -Wl,--exclude-all-symbols)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qmc_win32_add_resources QuenMarzelControllerClap)
else()
  qmc_link_module(QuenMarzelControllerClap qmc_platform_static ${CMAKE_SOURCE_DIR}/cmake/clap-exports.map
    qmc_clap qmc_seam qmc_plugin)
endif()
