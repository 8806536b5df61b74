# A cross-build's FMU binaries handed to the Linux build that packs them
# (fmu/CMakeLists.txt): each file of FROM copied into TO without its debug
# information, which stays in FROM/.debug/NAME.debug, named by the copy's
# .gnu_debuglink (as cmake/debug_info_apart.cmake does for installed
# binaries; the Linux build's objcopy may not read this platform's format).
#   cmake -DFROM=DIR -DTO=DIR -DOBJCOPY=TOOL -P hand_over_binaries.cmake
file(GLOB files LIST_DIRECTORIES false "${FROM}/*")
file(MAKE_DIRECTORY "${TO}" "${FROM}/.debug")
foreach(file ${files})
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "\\.stamp$")
    continue()
  endif()
  set(debug "${FROM}/.debug/${name}.debug")
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug "${file}" "${debug}" RESULT_VARIABLE kept)
  execute_process(COMMAND ${OBJCOPY} --strip-all "--add-gnu-debuglink=${debug}" "${file}" "${TO}/${name}.tmp"
                  RESULT_VARIABLE stripped)
  if(NOT kept EQUAL 0 OR NOT stripped EQUAL 0)
    file(REMOVE "${TO}/${name}.tmp")
    message(FATAL_ERROR "cannot hand ${file} over without its debug information (${OBJCOPY})")
  endif()
  file(RENAME "${TO}/${name}.tmp" "${TO}/${name}")
endforeach()
