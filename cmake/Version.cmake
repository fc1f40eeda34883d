# The product's version, read from the one-line VERSION file at the top of the tree, which the
# packages and the installer read too. The plug-in gets it as ProductVersion.h; the version
# record of the Windows module includes the same header.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../VERSION QMC_VERSION LIMIT_COUNT 1)
# The host sees major * 10000 + minor * 100 + patch, and the packed form keeps one byte each.
if(NOT QMC_VERSION MATCHES "^([0-9]|[1-9][0-9]+)\\.([0-9]|[1-9][0-9])\\.([0-9]|[1-9][0-9])$")
  message(FATAL_ERROR "VERSION must read MAJOR.MINOR.PATCH with MINOR and PATCH below 100, not '${QMC_VERSION}'")
endif()
set(QMC_VERSION_MAJOR ${CMAKE_MATCH_1})
set(QMC_VERSION_MINOR ${CMAKE_MATCH_2})
set(QMC_VERSION_PATCH ${CMAKE_MATCH_3})
set(QMC_VERSION_DIR ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProductVersion.h.in ${QMC_VERSION_DIR}/ProductVersion.h @ONLY)
