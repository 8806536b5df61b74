#!/usr/bin/env bash
# Cross-builds the ARM64 Linux library, host, program and test programs with
# Debian's g++-aarch64-linux-gnu against a sysroot of Debian's arm64 library
# packages (scripts/make-aarch64-sysroot.sh: downloaded and unpacked in the
# build folder, nothing installed), and runs the tests under qemu-aarch64.
# Installs the cross compiler and qemu when missing (as root).
# VARNHOLT_AARCH64_BUILD_DIR chooses another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --aarch64

# The Linux program, whose results the ARM64 program's must equal, and the
# Linux importer, whose FMU rows the ARM64 importer's must equal (the Linux
# build's own, built here if the Linux tests have not built them).
linux_build=build
if [ ! -x "$linux_build/varnholt" ] || [ ! -x "$linux_build/tests/fmu/fmu_cycle" ] ||
   [ ! -x "$linux_build/tests/fmu3/fmu3_cycle" ]; then
  cmake -S . -B "$linux_build" >/dev/null
  cmake --build "$linux_build" -j"$(nproc)" --target varnholt fmu_cycle fmu3_cycle varnholt_fmu2_staged varnholt_fmu3_staged
fi

# The ARM64 build hands its FMI 3.0 binaries to the Linux build, whose
# export-fmu packs them into binaries/aarch64-linux/ of the 3.0 FMU; the
# Linux build's own FMUs are packed anew with them.
build=${VARNHOLT_AARCH64_BUILD_DIR:-build-aarch64}
bash scripts/make-aarch64-sysroot.sh "$build/sysroot"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
      -DVARNHOLT_AARCH64_SYSROOT="$PWD/$build/sysroot" -DVARNHOLT_BENCH=OFF \
      -DVARNHOLT_LINUX_PROGRAM="$PWD/$linux_build/varnholt" -DVARNHOLT_FMU_PACKING_BUILD="$PWD/$linux_build" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --build "$linux_build" -j"$(nproc)" --target varnholt_fmu varnholt_fmu3

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
echo "The ARM64 program under qemu against the x86-64 Linux program:"
cat "$build/tests/same_results/runs/summary.txt"
