# Compiles message_as_format.cpp once per case with the build's format flags:
# case 0 must compile cleanly, cases 1 to LAST must each fail with a
# format-security error (GCC and clang both name the flag in the message).
#   cmake -DCOMPILER=... -DFLAGS="..." -DROOT=... -DSOURCE=... -DLAST=n -P format_check.cmake
separate_arguments(flag_list UNIX_COMMAND "${FLAGS}")
foreach(case RANGE 0 ${LAST})
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flag_list} -I${ROOT}
            -DMESSAGE_AS_FORMAT=${case} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(case EQUAL 0)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the messages passed as arguments do not compile:\n${output}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "case ${case}: a message used as the format compiled")
  elseif(NOT output MATCHES "format-security")
    message(FATAL_ERROR "case ${case} failed, but not for the format:\n${output}")
  endif()
endforeach()
