#!/usr/bin/env bash
# The FMUs' Windows binaries against their Linux binaries: the Linux program
# packs both platforms into each FMU (the Windows build handed its binaries
# over), and the same importer, built for each platform (fmu_cycle), drives
# each FMU's own platform's library: the Linux build's natively, the Windows
# build's under Wine. For FMI 2.0 and 3.0, co-simulation and model exchange
# over the revolution give the same rows to the last bit; a state saved on
# one platform restored on the other goes on as it does where it was saved;
# and two instances at once on Windows each get a copy of their own and give
# the run alone.
#   fmu_same_rows_test.sh LINUX_PROGRAM LINUX_FMU_CYCLE WINDOWS_FMU_CYCLE WINE SCRATCH_DIR
set -euo pipefail
linux_program=$1 linux_cycle=$2 windows_cycle=$3 wine=$4 scratch=$5
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

linux() { "$linux_cycle" "$@"; }
# Wine's console gives each line a carriage return: the rows are the same
# text otherwise. Its paths are the Unix ones on drive Z:.
windows() { "$wine" "$windows_cycle" "$@" | tr -d '\r'; }
same() {  # what, two files
  if cmp -s "$2" "$3"; then echo "same: $1 ($(wc -c <"$2") bytes)"; else fail "$1: $2 and $3 differ"; fi
}

for fmi in 2 3; do
  fmu=$scratch/fmi$fmi.fmu
  "$linux_program" export-fmu --fmi "$fmi" --out "$fmu" >"$scratch/export$fmi.txt"
  grep -qx "platforms: x86_64-linux, x86_64-windows.*" "$scratch/export$fmi.txt" ||
    { fail "FMI $fmi: export-fmu did not pack both platforms"; cat "$scratch/export$fmi.txt"; continue; }
  dir=$scratch/fmi$fmi
  mkdir -p "$dir"
  (cd "$dir" && unzip -q "$fmu")
  for interface in cs me; do
    linux "$interface" 628 --fmi "$fmi" --fmu "$dir" >"$scratch/$fmi-$interface.linux"
    windows "$interface" 628 --fmi "$fmi" --fmu "Z:$dir" >"$scratch/$fmi-$interface.windows"
    same "FMI $fmi $interface, Windows and Linux" "$scratch/$fmi-$interface.linux" "$scratch/$fmi-$interface.windows"
  done
  # Saved at t = 3 on one platform, the rest of the revolution on the other.
  linux cs 300 --fmi "$fmi" --fmu "$dir" --save "$scratch/$fmi.linux-state" >/dev/null
  windows cs 300 --fmi "$fmi" --fmu "Z:$dir" --save "Z:$scratch/$fmi.windows-state" >/dev/null
  same "FMI $fmi state bytes at t = 3, Windows and Linux" "$scratch/$fmi.linux-state" "$scratch/$fmi.windows-state"
  linux cs 328 --fmi "$fmi" --fmu "$dir" --restore "$scratch/$fmi.linux-state" >"$scratch/$fmi-resumed.linux"
  windows cs 328 --fmi "$fmi" --fmu "Z:$dir" --restore "Z:$scratch/$fmi.linux-state" >"$scratch/$fmi-linux-state-on-windows"
  linux cs 328 --fmi "$fmi" --fmu "$dir" --restore "$scratch/$fmi.windows-state" >"$scratch/$fmi-windows-state-on-linux"
  same "FMI $fmi Linux state resumed on Windows" "$scratch/$fmi-resumed.linux" "$scratch/$fmi-linux-state-on-windows"
  same "FMI $fmi Windows state resumed on Linux" "$scratch/$fmi-resumed.linux" "$scratch/$fmi-windows-state-on-linux"
  tail -n +2 "$scratch/$fmi-resumed.linux" | cmp -s - <(tail -n +302 "$scratch/$fmi-cs.linux") ||
    fail "FMI $fmi: the resumed run is not the rest of the run in one go"
done

# Two instances alive at once in two threads: each a copy of its own.
if windows parallel 100 --fmu "Z:$scratch/fmi2" >"$scratch/parallel.windows" 2>"$scratch/parallel.err"; then
  same "two Windows instances at once, each alone" "$scratch/parallel.windows" <(head -n 101 "$scratch/2-cs.linux")
else
  fail "two Windows instances at once: $(cat "$scratch/parallel.err")"
fi
exit $((failures > 0))
