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

# The Linux program, whose results the ARM64 program's must equal (the Linux
# build's own, built here if the Linux tests have not built it).
linux_build=build
if [ ! -x "$linux_build/varnholt" ]; then
  cmake -S . -B "$linux_build" >/dev/null
  cmake --build "$linux_build" -j"$(nproc)" --target varnholt
fi

build=${VARNHOLT_AARCH64_BUILD_DIR:-build-aarch64}
bash scripts/make-aarch64-sysroot.sh "$build/sysroot"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
      -DVARNHOLT_AARCH64_SYSROOT="$PWD/$build/sysroot" -DVARNHOLT_BENCH=OFF \
      -DVARNHOLT_LINUX_PROGRAM="$PWD/$linux_build/varnholt" >/dev/null
cmake --build "$build" -j"$(nproc)"

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
echo "The ARM64 program under qemu against the x86-64 Linux program:"
cat "$build/tests/same_results/runs/summary.txt"
