#!/usr/bin/env bash
# File names beyond ASCII reach the Windows program whole under Wine: its
# command line is read as UTF-16, its files are opened by their UTF-16
# names, and what it prints is UTF-8. For a Latin, a Japanese and an emoji
# folder name (with a blank): simulate --out into the folder writes the
# trace that an ASCII folder gets, byte for byte, under the name given, and
# names it so in its message; a refusal quotes the name whole; the debugger
# reads its commands from such a folder and writes its coverage into one; and
# the program, its DLL and the model library run from such a folder too.
#   paths_in_any_language_test.sh WINDOWS_BUILD_DIR WINE SCRATCH_DIR
set -euo pipefail
build=$1 wine=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
# Wine turns the Unix command line and file names to UTF-16 and back in the
# locale's character set: UTF-8 here, whatever the caller's.
export LC_ALL=C.UTF-8
# The program finds the model library beside its host DLL, wherever both are.
unset VARNHOLT_MODEL_LIBRARY
program=$build/varnholt.exe
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
run() {  # expected exit status, log name, command...
  local status=$1 log=$2 got=0
  shift 2
  "$@" >"$scratch/$log.out" 2>"$scratch/$log.err" || got=$?
  [ "$got" -eq "$status" ] || fail "$log: exit status $got, not $status: $(cat "$scratch/$log.err")"
}

run 0 ascii "$wine" "$program" simulate --no-plot --stop-time 0.5 --out "$scratch/ascii/out"
names=("wü Ünïcödé" "データ" "🚀 runs")
for name in "${names[@]}"; do
  dir=$scratch/$name
  run 0 "simulate-$name" "$wine" "$program" simulate --no-plot --stop-time 0.5 --out "$dir/out"
  if cmp -s "$scratch/ascii/out/trace.csv" "$dir/out/trace.csv"; then
    echo "same: simulate --out '$name': trace.csv ($(wc -l <"$dir/out/trace.csv") lines)"
  else
    fail "simulate --out '$name': $dir/out/trace.csv is not the ASCII folder's trace"
  fi
  # (The program joins its file names with Windows's separator.)
  tr '\\' / <"$scratch/simulate-$name.out" | grep -qF "CSV trace: $dir/out/trace.csv" ||
    fail "simulate --out '$name' names its trace otherwise: $(cat "$scratch/simulate-$name.out")"
  mkdir -p "$dir"
  echo x >"$dir/a file"
  run 2 "refused-$name" "$wine" "$program" simulate --no-plot --stop-time 0.5 --out "$dir/a file"
  grep -qF -- "--out: $dir/a file is a file, not a directory" "$scratch/refused-$name.err" ||
    fail "the refusal of '$name' does not quote it whole: $(cat "$scratch/refused-$name.err")"
done
# Every entry of the scratch folder is one the test made: no name arrived
# changed (as '??' or as Latin-1 read from UTF-8).
made=$(cd "$scratch" && ls -d ascii "${names[@]}" | sort)
found=$(cd "$scratch" && ls | grep -v '\.\(out\|err\)$' | sort)
[ "$made" = "$found" ] || fail "the scratch folder holds $(echo $found), not $(echo $made)"

# The debugger: its commands from a Japanese folder, its coverage into an
# emoji one.
mkdir -p "$scratch/データ/commands" "$scratch/🚀 runs/coverage"
printf '%s\n' run "coverage --lcov \"$scratch/🚀 runs/coverage/run.info\"" quit \
  >"$scratch/データ/commands/コマンド.txt"
run 0 debug "$wine" "$program" debug --stop-time 0.002 --commands "$scratch/データ/commands/コマンド.txt"
grep -qF "Wrote $scratch/🚀 runs/coverage/run.info" "$scratch/debug.out" ||
  fail "debug: $(cat "$scratch/debug.out" "$scratch/debug.err")"
grep -qF "SF:" "$scratch/🚀 runs/coverage/run.info" 2>/dev/null || fail "debug: no coverage written"
[ -f "$scratch/🚀 runs/coverage/c2.m" ] || fail "debug: no c2.m beside the coverage"

# The program, the host DLL and the model library in a folder named in
# Japanese: each finds the next beside itself.
installed="$scratch/プログラム ü"
mkdir -p "$installed"
cp "$program" "$build"/libvarnholt_host.dll "$build"/Varnholt_sfun.mexw64 "$installed"/
run 0 installed "$wine" "$installed/varnholt.exe" simulate --no-plot --stop-time 0.5 --out "$scratch/installed"
cmp -s "$scratch/ascii/out/trace.csv" "$scratch/installed/trace.csv" ||
  fail "run from '$installed': not the same trace: $(cat "$scratch/installed.err" 2>/dev/null)"

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "every name arrived whole"
