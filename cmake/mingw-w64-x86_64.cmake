# Cross-building for Windows x86-64 with Debian's mingw-w64 (the POSIX-threads
# variant, whose libstdc++ has std::thread and std::mutex). Programs built here
# run under Wine: CTest and the build's own helpers start them through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNHOLT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNHOLT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNHOLT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNHOLT_MINGW_TRIPLET}-windres)

# Libraries, headers and CMake packages come from the mingw tree only; tools
# (pkg-config, objdump, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNHOLT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks at the mingw tree alone, so the Linux libmatio is not taken
# for a Windows one.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${VARNHOLT_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The 64-bit loader itself rather than the `wine` script, which looks for a
# 32-bit Wine first on every start.
find_program(VARNHOLT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VARNHOLT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNHOLT_WINE})
endif()
