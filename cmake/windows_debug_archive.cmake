# After cpack has made the Windows package: the .debug files its install
# wrote apart (cmake/debug_info_apart.cmake) packed as
# Varnholt-<version>-win64-debug.zip beside the package.
set(package_dir "${CPACK_PACKAGE_DIRECTORY}")  # cpack -B's folder when given
get_filename_component(parent "${CPACK_VARNHOLT_DEBUG_INFO_DIR}" DIRECTORY)
get_filename_component(folder "${CPACK_VARNHOLT_DEBUG_INFO_DIR}" NAME)
if(NOT IS_DIRECTORY "${CPACK_VARNHOLT_DEBUG_INFO_DIR}")
  message(FATAL_ERROR "no debug information in ${CPACK_VARNHOLT_DEBUG_INFO_DIR}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${package_dir}/${folder}.zip" --format=zip "${folder}"
                WORKING_DIRECTORY "${parent}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pack ${package_dir}/${folder}.zip")
endif()
message(STATUS "Debug information: ${package_dir}/${folder}.zip")
