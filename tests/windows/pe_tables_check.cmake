# The Windows model library's tables as the cross binutils read them, checked
# on the build machine (no Wine): the export table lists exactly mexFunction,
# and the library imports from no DLL but the system's and the host's (no C++
# runtime DLL to ship beside it).
#   cmake -DOBJDUMP=... -DLIBRARY=... -DHOST_DLL=... -P pe_tables_check.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed")
endif()

# Export names are the lines "\t[   0] name" after "[Ordinal/Name Pointer] Table".
string(FIND "${table}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} has no export table")
endif()
string(SUBSTRING "${table}" ${at} -1 exports_part)
string(FIND "${exports_part}" "\n\n" end)
string(SUBSTRING "${exports_part}" 0 ${end} exports_part)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${exports_part}")
set(exports "")
foreach(entry ${entries})
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND exports "${name}")
endforeach()
if(NOT exports STREQUAL "mexFunction")
  message(FATAL_ERROR "${LIBRARY} exports [${exports}], not exactly mexFunction")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imported "${table}")
set(allowed KERNEL32.dll msvcrt.dll ${HOST_DLL})
string(REPLACE "DLL Name: " "" imported "${imported}")
foreach(dll ${imported})
  if(NOT dll IN_LIST allowed)
    message(FATAL_ERROR "${LIBRARY} imports from ${dll}; only [${allowed}] are allowed")
  endif()
endforeach()
message(STATUS "${LIBRARY}: exports [${exports}]; imports from [${imported}]")
