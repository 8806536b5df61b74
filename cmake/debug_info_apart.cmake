# Installed binaries without their debug information, kept beside them: run
# at the end of `cmake --install` (and of cpack's install) of any build but a
# Debug one. Each program and library installed so far (the install
# manifest) has its debug information copied into NAME.debug
# (objcopy --only-keep-debug), is stripped of it and of its symbol table, and
# names that file in a .gnu_debuglink section, by which gdb and addr2line
# find it again: a crash report's addresses can still be read. The .debug
# files go into a .debug folder beside each binary, where gdb looks for them,
# or, when VARNHOLT_DEBUG_INFO_DIR is set (the Windows package, which stays
# small and ships them as an archive of their own), into that folder.
#
# Set by the install rule: VARNHOLT_OBJCOPY, VARNHOLT_DEBUG_INFO_DIR.
if(CMAKE_INSTALL_CONFIG_NAME STREQUAL "Debug")
  return()
endif()
foreach(file ${CMAKE_INSTALL_MANIFEST_FILES})
  get_filename_component(name "${file}" NAME)
  get_filename_component(dir "${file}" DIRECTORY)
  get_filename_component(parent "${dir}" NAME)
  if(NOT (name MATCHES "\\.(so|dll|exe|mexa64|mexw64)$" OR name MATCHES "\\.so\\.[0-9.]+$" OR
          (parent STREQUAL "bin" AND NOT name MATCHES "\\.")))
    continue()
  endif()
  if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}")
    continue()
  endif()
  # Another platform's FMU binaries come from its cross-build without their
  # debug information already (cmake/hand_over_binaries.cmake).
  if(file MATCHES "/binaries/(win64|x86_64-windows|aarch64-linux)/")
    continue()
  endif()
  if(VARNHOLT_DEBUG_INFO_DIR)
    set(debug_dir "${VARNHOLT_DEBUG_INFO_DIR}")
  else()
    set(debug_dir "${dir}/.debug")
  endif()
  file(MAKE_DIRECTORY "${debug_dir}")
  set(debug "${debug_dir}/${name}.debug")
  execute_process(COMMAND ${VARNHOLT_OBJCOPY} --only-keep-debug "${file}" "${debug}" RESULT_VARIABLE kept)
  if(NOT kept EQUAL 0)
    message(FATAL_ERROR "cannot keep the debug information of ${file} (${VARNHOLT_OBJCOPY} --only-keep-debug)")
  endif()
  # Stripped into a temporary and renamed, so that a failure leaves the
  # installed file whole.
  execute_process(COMMAND ${VARNHOLT_OBJCOPY} --strip-all "--add-gnu-debuglink=${debug}" "${file}" "${file}.stripped"
                  RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    file(REMOVE "${file}.stripped")
    message(FATAL_ERROR "cannot strip ${file} (${VARNHOLT_OBJCOPY} --strip-all)")
  endif()
  file(RENAME "${file}.stripped" "${file}")
  message(STATUS "Debug information apart: ${file} -> ${debug}")
endforeach()
