# The soname of a library that pkg-config found (`module`'s library `name` in
# `module`_LIBRARY_DIRS), for code that loads it at run time by that name.
function(varnholt_soname var module name)
  find_library(VARNHOLT_${module}_FILE NAMES ${name} HINTS ${${module}_LIBRARY_DIRS} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${VARNHOLT_${module}_FILE} OUTPUT_VARIABLE headers)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot read the soname of ${VARNHOLT_${module}_FILE}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
