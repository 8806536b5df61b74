#!/usr/bin/env bash
# Cross-builds the Windows x86-64 library, host DLL and test programs with
# mingw-w64 and runs the tests under Wine, with no display. Installs what is
# missing (as root). VARNHOLT_WINDOWS_BUILD_DIR chooses another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Linux build's packages (the Linux program is built to compare with),
# and the Windows cross compiler and Wine.
bash scripts/install-deps.sh --windows

# The Linux program, whose results the Windows program's must equal, and
# the Linux importer, whose FMU rows the Windows importer's must equal (the
# Linux build's own, built here if the Linux tests have not built them).
linux_build=build
if [ ! -x "$linux_build/varnholt" ] || [ ! -x "$linux_build/tests/fmu/fmu_cycle" ] ||
   [ ! -x "$linux_build/tests/fmu3/fmu3_cycle" ]; then
  cmake -S . -B "$linux_build" >/dev/null
  cmake --build "$linux_build" -j"$(nproc)" --target varnholt fmu_cycle fmu3_cycle varnholt_fmu2_staged varnholt_fmu3_staged
fi

# The Windows build hands its FMU binaries to the Linux build, whose
# export-fmu packs them beside Linux's; the Linux build's own FMUs are
# packed anew with them.
build=${VARNHOLT_WINDOWS_BUILD_DIR:-build-windows}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DVARNHOLT_BENCH=OFF -DVARNHOLT_LINUX_PROGRAM="$PWD/$linux_build/varnholt" \
      -DVARNHOLT_FMU_PACKING_BUILD="$PWD/$linux_build" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --build "$linux_build" -j"$(nproc)" --target varnholt_fmu varnholt_fmu3

# A Wine prefix of the build's own; no display, no messages from Wine itself,
# no offer to fetch Mono or Gecko, no desktop menu entries.
export WINEPREFIX="$PWD/$build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

# The server and the prefix's services live on after the command that starts
# them (as long as the server, when it was started elsewhere): they get no
# open file of this script's but the standard three, which are redirected.
# An inherited one stays open with them: a lock the caller holds (a landing's
# flock) would never be released, a pipe never reach its end.
without_inherited_files() {
  local fd
  for fd in $(ls /proc/$BASHPID/fd); do
    if [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
  done
  exec "$@"
}
# One server for the whole run, kept alive between test programs (a program
# starts in 0.07 s with it, 0.9 s without); stopped at the end only if this
# script started it.
if (without_inherited_files wineserver -p) </dev/null >"$build/wineserver.log" 2>&1; then
  trap 'wineserver -k 2>/dev/null || true' EXIT
fi
# The prefix's services start now, away from CTest: started under it they
# would keep its output pipe open and it would never finish.
(without_inherited_files wineboot --init) </dev/null >"$build/wineboot.log" 2>&1

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
echo "The Windows program against the Linux program:"
cat "$build/tests/same_results/runs/summary.txt"
