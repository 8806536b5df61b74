# A module-definition (.def) file that exports exactly the functions a list
# in a header names (`pattern` matches each, its one group the name): the
# Windows counterpart of the version scripts, from the list the code has.
function(varnholt_exports_def out header pattern)
  file(READ ${header} text)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  set(def "; The FMI functions, and nothing else (the list of ${header}).\nEXPORTS\n")
  foreach(match ${found})
    string(REGEX REPLACE "${pattern}" "\\1" name "${match}")
    string(APPEND def "  ${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out} CONTENT "${def}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
