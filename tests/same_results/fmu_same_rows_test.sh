#!/usr/bin/env bash
# A cross-build's FMU binaries against the x86-64 Linux ones: the Linux
# program packs every platform into each FMU (the cross-build handed its
# binaries over), and the same importer, built for each platform
# (fmu_cycle, fmu3_cycle), drives each FMU's library for its own platform: the Linux
# build's natively, the cross-build's under its emulator (Wine, qemu-aarch64).
# For each FMI version the platform has a folder in, co-simulation and model
# exchange over the revolution give the same rows to the last bit, the state
# bytes at t = 3 are the same, and a state saved on one platform restored on
# the other goes on as it does where it was saved; on Windows two instances
# at once each get a copy of their own and give the run alone.
#   fmu_same_rows_test.sh PLATFORM LINUX_PROGRAM LINUX_TESTS CROSS_FMU_CYCLE CROSS_FMU3_CYCLE SCRATCH_DIR EMULATOR...
#   (PLATFORM: x86_64-windows or aarch64-linux; LINUX_TESTS: the Linux build's
#   tests folder, with fmu/fmu_cycle and fmu3/fmu3_cycle)
set -euo pipefail
platform=$1 linux_program=$2 linux_tests=$3 cross_cycle=$4 cross_cycle3=$5 scratch=$6
shift 6
emulator=("$@")
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

fmi=2
cycle_of() { if [ "$fmi" = 3 ]; then echo "$2"; else echo "$1"; fi; }  # the program of FMI $fmi
case $platform in
  x86_64-windows)
    versions=(2 3)
    # Wine's console ends each line with a carriage return, and its paths are
    # the Unix ones on drive Z:.
    cross() { "${emulator[@]}" "$(cycle_of "$cross_cycle" "$cross_cycle3")" "$@" | tr -d '\r'; }
    path() { echo "Z:$1"; } ;;
  aarch64-linux)
    versions=(3)  # FMI 2.0 names no binaries folder for ARM64 Linux
    cross() { "${emulator[@]}" "$(cycle_of "$cross_cycle" "$cross_cycle3")" "$@"; }
    path() { echo "$1"; } ;;
  *) echo "no platform $platform"; exit 2 ;;
esac
linux() { "$(cycle_of "$linux_tests/fmu/fmu_cycle" "$linux_tests/fmu3/fmu3_cycle")" "$@"; }
same() {  # what, two files
  if cmp -s "$2" "$3"; then echo "same: $1 ($(wc -c <"$2") bytes)"; else fail "$1: $2 and $3 differ"; fi
}

for fmi in "${versions[@]}"; do
  fmu=$scratch/fmi$fmi.fmu
  "$linux_program" export-fmu --fmi "$fmi" --out "$fmu" >"$scratch/export$fmi.txt"
  grep -q "^platforms: x86_64-linux,.* $platform" "$scratch/export$fmi.txt" ||
    { fail "FMI $fmi: export-fmu did not pack $platform"; cat "$scratch/export$fmi.txt"; continue; }
  dir=$scratch/fmi$fmi
  mkdir -p "$dir"
  (cd "$dir" && cmake -E tar xf "$fmu")
  for interface in cs me; do
    linux "$interface" 628 --fmu "$dir" >"$scratch/$fmi-$interface.linux"
    cross "$interface" 628 --fmu "$(path "$dir")" >"$scratch/$fmi-$interface.cross"
    same "FMI $fmi $interface, $platform and x86_64-linux" "$scratch/$fmi-$interface.linux" "$scratch/$fmi-$interface.cross"
  done
  # Saved at t = 3 on one platform, the rest of the revolution on the other.
  linux cs 300 --fmu "$dir" --save "$scratch/$fmi.linux-state" >/dev/null
  cross cs 300 --fmu "$(path "$dir")" --save "$(path "$scratch/$fmi.cross-state")" >/dev/null
  same "FMI $fmi state bytes at t = 3" "$scratch/$fmi.linux-state" "$scratch/$fmi.cross-state"
  linux cs 328 --fmu "$dir" --restore "$scratch/$fmi.linux-state" >"$scratch/$fmi-resumed.linux"
  cross cs 328 --fmu "$(path "$dir")" --restore "$(path "$scratch/$fmi.linux-state")" \
    >"$scratch/$fmi-linux-state-resumed.cross"
  linux cs 328 --fmu "$dir" --restore "$scratch/$fmi.cross-state" >"$scratch/$fmi-cross-state-resumed.linux"
  same "FMI $fmi x86_64-linux state resumed on $platform" "$scratch/$fmi-resumed.linux" \
    "$scratch/$fmi-linux-state-resumed.cross"
  same "FMI $fmi $platform state resumed on x86_64-linux" "$scratch/$fmi-resumed.linux" \
    "$scratch/$fmi-cross-state-resumed.linux"
  tail -n +2 "$scratch/$fmi-resumed.linux" | cmp -s - <(tail -n +302 "$scratch/$fmi-cs.linux") ||
    fail "FMI $fmi: the resumed run is not the rest of the run in one go"
done

# Two instances alive at once in two threads, each on a copy of its own.
if [ "$platform" = x86_64-windows ]; then
  fmi=2
  if cross parallel 100 --fmu "$(path "$scratch/fmi2")" >"$scratch/parallel.cross" 2>"$scratch/parallel.err"; then
    same "two instances at once, each alone" "$scratch/parallel.cross" <(head -n 101 "$scratch/2-cs.linux")
  else
    fail "two instances at once: $(cat "$scratch/parallel.err")"
  fi
fi
exit $((failures > 0))
