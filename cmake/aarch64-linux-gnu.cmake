# Cross-building for ARM64 Linux with Debian's g++-aarch64-linux-gnu. The C
# library and the C++ runtime come with the cross compiler; every other
# library (libmatio with HDF5, readline) from a sysroot of
# Debian's arm64 packages unpacked into a folder (scripts/make-aarch64-sysroot.sh),
# named by VARNHOLT_AARCH64_SYSROOT. Without one the build has only what needs
# no library of its own, and says so where the rest is asked for. Programs
# built here run under qemu-aarch64: CTest, the build's own helpers and the
# tests that start a program start them through it.
#
# ARM64 compilers fuse a*b+c into one rounding by default; the build's
# -ffp-contract=off keeps every operation rounded on its own, as on x86-64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VARNHOLT_AARCH64_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VARNHOLT_AARCH64_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARNHOLT_AARCH64_TRIPLET}-g++)

# The sysroot's folder reaches the test builds CMake makes of its own
# (try_compile), which see no cache variable but these.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNHOLT_AARCH64_SYSROOT)
set(VARNHOLT_AARCH64_SYSROOT "${VARNHOLT_AARCH64_SYSROOT}" CACHE PATH
    "A folder of Debian's arm64 library packages unpacked (scripts/make-aarch64-sysroot.sh)")

# Libraries, headers and CMake packages come from the cross compiler's tree
# and the sysroot only; tools (pkg-config, objdump, qemu) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNHOLT_AARCH64_TRIPLET} ${VARNHOLT_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the sysroot's files alone (never the machine's own amd64
# ones) and puts the sysroot before the paths they name.
set(ENV{PKG_CONFIG_LIBDIR}
    "${VARNHOLT_AARCH64_SYSROOT}/usr/lib/${VARNHOLT_AARCH64_TRIPLET}/pkgconfig:${VARNHOLT_AARCH64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VARNHOLT_AARCH64_SYSROOT}")

if(VARNHOLT_AARCH64_SYSROOT)
  # The sysroot's headers after the compiler's own (it has no C library's
  # headers to be mistaken for the cross compiler's); its libraries' own
  # dependencies found at link time where the packages put them.
  set(sysroot_include "-idirafter ${VARNHOLT_AARCH64_SYSROOT}/usr/include")
  set(CMAKE_C_FLAGS_INIT "${sysroot_include}")
  set(CMAKE_CXX_FLAGS_INIT "${sysroot_include}")
  set(sysroot_link "-Wl,-rpath-link,${VARNHOLT_AARCH64_SYSROOT}/lib/${VARNHOLT_AARCH64_TRIPLET}")
  string(APPEND sysroot_link " -Wl,-rpath-link,${VARNHOLT_AARCH64_SYSROOT}/usr/lib/${VARNHOLT_AARCH64_TRIPLET}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${sysroot_link}")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "${sysroot_link}")
  set(CMAKE_MODULE_LINKER_FLAGS_INIT "${sysroot_link}")
  set(VARNHOLT_AARCH64_RUN_ROOT ${VARNHOLT_AARCH64_SYSROOT})
else()
  set(VARNHOLT_AARCH64_RUN_ROOT /usr/${VARNHOLT_AARCH64_TRIPLET})
endif()

# qemu-aarch64 finds the ARM64 loader and libraries under -L; paths that are
# not there (the build's own) are the machine's.
find_program(VARNHOLT_QEMU_AARCH64 qemu-aarch64)
if(VARNHOLT_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNHOLT_QEMU_AARCH64} -L ${VARNHOLT_AARCH64_RUN_ROOT})
endif()
