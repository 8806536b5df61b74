# The Windows package: cpack makes Varnholt-<version>-win64.zip, one folder
# with varnholt.exe, the host DLL, Varnholt_sfun.mexw64 and a README for
# Windows users. Each links its C and C++ runtimes in: no other DLL to ship.
# The binaries come without their debug information (packaging/), which
# goes into Varnholt-<version>-win64-debug.zip beside the package: the .debug
# files their .gnu_debuglink sections name, for reading a crash report.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Varnholt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Varnholt-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_VARNHOLT_DEBUG_INFO_DIR ${CMAKE_BINARY_DIR}/package/debug-info/Varnholt-${PROJECT_VERSION}-win64-debug)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/windows_debug_archive.cmake)
include(CPack)
