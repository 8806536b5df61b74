# Platform code sits in files of its own: name_posix.cpp and name_windows.cpp
# give the two bodies of the same small functions. Drops from the list in
# `var` the files that are not for the platform being built.
function(varnholt_platform_sources var)
  if(WIN32)
    list(FILTER ${var} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${var} EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()
