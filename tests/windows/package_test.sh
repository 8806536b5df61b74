#!/usr/bin/env bash
# The ZIP package as a Windows user gets it: cpack makes it, it holds the
# program, the host DLL, the model library and the README and nothing else,
# without their debug information (in the -debug.zip beside it, one .debug
# file each, which each binary names), and the program unpacked elsewhere
# runs from there under Wine, finding its DLL and the model library beside
# itself, refuses what the build lacks and reports a standard output that
# fails.
#   package_test.sh CPACK_CONFIG WINE SCRATCH_DIR OBJDUMP
set -euo pipefail
config=$1 wine=$2 scratch=$3 objdump=$4
rm -rf "$scratch"
mkdir -p "$scratch/unpacked"
cpack --config "$config" -B "$scratch" >"$scratch/cpack.log"
zip=$(ls "$scratch"/Varnholt-*-win64.zip)
folder=$(basename "$zip" .zip)

listed=$(cd "$scratch" && cmake -E tar tf "$zip" | sort | tr '\n' ' ')
expected="$folder/README.txt $folder/Varnholt_sfun.mexw64 $folder/libvarnholt_host.dll $folder/varnholt.exe "
if [ "$listed" != "$expected" ]; then
  echo "the package holds: $listed"
  echo "expected:          $expected"
  exit 1
fi
(cd "$scratch/unpacked" && cmake -E tar xf "$zip" && cmake -E tar xf "$scratch/$folder-debug.zip")
for binary in varnholt.exe libvarnholt_host.dll Varnholt_sfun.mexw64; do
  sections=$("$objdump" -h "$scratch/unpacked/$folder/$binary")
  if grep -q " \.debug_info " <<<"$sections" || ! grep -q " \.gnu_debuglink " <<<"$sections"; then
    echo "$binary is packed with its debug information, or names no .debug file"
    exit 1
  fi
  grep -q " \.debug_info " <<<"$("$objdump" -h "$scratch/unpacked/$folder-debug/$binary.debug")" ||
    { echo "$folder-debug.zip has no debug information of $binary"; exit 1; }
done
cd "$scratch/unpacked/$folder"
unset VARNHOLT_MODEL_LIBRARY

expect() {  # what, expected exit status, command...
  local what=$1 status=$2 got=0
  shift 2
  "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" || got=$?
  if [ "$got" -ne "$status" ]; then
    echo "$what: exit status $got, not $status"
    cat "$scratch/out.txt" "$scratch/err.txt"
    exit 1
  fi
}
expect "eval" 0 "$wine" ./varnholt.exe eval c1 0 0 0
grep -qx "1.2 0.29999999999999999 -0.5" "$scratch/out.txt" || { cat "$scratch/out.txt"; exit 1; }
expect "simulate" 0 "$wine" ./varnholt.exe simulate --no-plot --stop-time 0.01
[ "$(wc -l <out/trace.csv)" -eq 12 ] || { echo "out/trace.csv: $(wc -l <out/trace.csv) lines"; exit 1; }
[ ! -e out/trace.mat ] || { echo "a build without MAT files wrote out/trace.mat"; exit 1; }
# No gnuplot under Wine: the run says so and keeps its trace.
expect "simulate with the plot" 0 "$wine" ./varnholt.exe simulate --stop-time 0.01 --out plotted
grep -q "no plot: gnuplot is not installed" "$scratch/out.txt" || { cat "$scratch/out.txt"; exit 1; }
[ -s plotted/trace.csv ] || { echo "no plotted/trace.csv"; exit 1; }
for refused in "simulate --no-plot --save-state s.mat" "simulate --resume s.mat" \
               "query --mat a.mat sf_get_check_sum"; do
  # shellcheck disable=SC2086
  expect "$refused" 2 "$wine" ./varnholt.exe $refused
  grep -q "not in this build" "$scratch/err.txt" || { cat "$scratch/err.txt"; exit 1; }
done
# A failing standard output is reported, not passed for success.
status=0
"$wine" ./varnholt.exe query --list >/dev/full 2>"$scratch/err.txt" || status=$?
[ "$status" -eq 1 ] && grep -q "cannot write standard output" "$scratch/err.txt" ||
  { echo "query --list into /dev/full: exit status $status"; cat "$scratch/err.txt"; exit 1; }
echo "$(basename "$zip"): $listed; runs unpacked"
