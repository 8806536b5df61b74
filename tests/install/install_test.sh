#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and simulates
# and exports the FMUs (2.0 and 3.0) with the installed varnholt: it must find
# its host and model libraries and the FMUs' binaries in the moved prefix by
# itself (no environment, no build tree).
set -uo pipefail
cmake=$1 build=$2 bindir=$3 libdir=$4 python=${5:-} pythondir=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
# The program's host and model library in lib/; the FMU's binaries (with a
# host of their own build, under the same name) in the folder under it where
# the build stages them too.
fmudir=$libdir/fmu/binaries/linux64
libraries=(Varnholt.so varnholt_fmi2_instance.so libvarnholt_host.so Varnholt_sfun.mexa64)
# The 3.0 FMU's, in a folder of its own named as FMI 3.0 names the platform.
# (x86-64 Linux's: the build that packs; other platforms' folders lie beside it.)
platform3=x86_64-linux
fmu3dir=$libdir/fmu3/binaries/$platform3
libraries3=(Varnholt.so varnholt_fmi3_instance.so libvarnholt_host.so Varnholt_sfun.mexa64)
for file in "$bindir/varnholt" "$libdir/libvarnholt_host.so" "$libdir/Varnholt_sfun.mexa64" \
            "${libraries[@]/#/$fmudir/}" "${libraries3[@]/#/$fmu3dir/}"; do
  [ -f "$work/first/$file" ] || fail "$file is not installed"
done
# A build with debug information installs its binaries without it: each
# names its .debug file, kept in a .debug folder beside it (where gdb looks).
if [ "${VARNHOLT_BUILD_TYPE:-}" != Debug ]; then
  for file in "$bindir/varnholt" "$libdir/libvarnholt_host.so" "$fmudir/Varnholt.so"; do
    name=$(basename "$file")
    debug=$work/first/$(dirname "$file")/.debug/$name.debug
    [ -s "$debug" ] || fail "$file has no $(dirname "$file")/.debug/$name.debug beside it"
    sections=$(objdump -h "$work/first/$file")
    ! grep -q " \.debug_info " <<<"$sections" || fail "$file is installed with its debug information"
    grep -q " \.gnu_debuglink " <<<"$sections" || fail "$file does not name its .debug file"
    grep -q " \.debug_info " <<<"$(objdump -h "$debug")" || fail "$debug holds no debug information"
  done
fi
mv "$work/first" "$work/moved"
prefix=$work/moved
program=$prefix/$bindir/varnholt

env -u VARNHOLT_MODEL_LIBRARY "$program" simulate --stop-time 0.05 --no-plot --out "$work/out" \
  >"$work/run.log" 2>&1 || fail "the installed simulate failed: $(cat "$work/run.log")"
for file in trace.csv trace.mat; do
  [ -s "$work/out/$file" ] || fail "the installed simulate wrote no $file"
done
# 0.05 s at the default step: the header and 51 samples.
[ "$(wc -l <"$work/out/trace.csv")" -eq 52 ] || fail "trace.csv has $(wc -l <"$work/out/trace.csv") lines"

# The Python package, where it is built, is installed in the prefix with the
# libraries it loads beside it: the moved prefix's package runs on its own.
if [ -n "$python" ]; then
  [ -f "$prefix/$pythondir/varnholt/__init__.py" ] || fail "the Python package is not in $pythondir"
  env -u VARNHOLT_MODEL_LIBRARY PYTHONPATH="$prefix/$pythondir" "$python" -c '
import sys, varnholt
assert varnholt.__file__.startswith(sys.argv[1] + "/"), varnholt.__file__
assert len(varnholt.simulate(stop_time=0.05)) == 51
' "$prefix" >"$work/python.log" 2>&1 || fail "the installed Python package failed: $(cat "$work/python.log")"
fi

# The FMU packs the prefix's libraries. Each gets a mark at its end (bytes
# past the ELF contents, which the loader ignores) that no file of the build
# tree has: every binary entry must be the prefix's file, mark included.
for library in "${libraries[@]}"; do
  printf 'installed-%s' "$library" >>"$prefix/$fmudir/$library"
done
env -u VARNHOLT_MODEL_LIBRARY "$program" export-fmu --out "$work/Arm.fmu" >"$work/export.log" 2>&1 ||
  fail "the installed export-fmu failed: $(cat "$work/export.log")"
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as fmu:
    if fmu.testzip() is not None: sys.exit(1)
    print("\n".join(fmu.namelist()))
    fmu.extractall(sys.argv[2])
' "$work/Arm.fmu" "$work/unpacked" >"$work/entries" || fail "the exported FMU is not a whole archive"
# (and the Windows binaries, where a cross-build handed them to the build)
expected=$(printf '%s\n' modelDescription.xml "${libraries[@]/#/binaries/linux64/}")
if [ -f "$prefix/$libdir/fmu/binaries/win64/Varnholt.dll" ]; then
  windows=(Varnholt.dll varnholt_fmi2_instance.dll libvarnholt_host.dll Varnholt_sfun.mexw64)
  expected=$(printf '%s\n' "$expected" "${windows[@]/#/binaries/win64/}")
fi
[ "$(cat "$work/entries")" = "$expected" ] || fail "the FMU's entries are $(cat "$work/entries"), not $expected"
for library in "${libraries[@]}"; do
  cmp -s "$work/unpacked/binaries/linux64/$library" "$prefix/$fmudir/$library" ||
    fail "the FMU's $library is not the moved prefix's (the build tree's?)"
done
guid=$(sed -n 's/.*(GUID \(.*\))$/\1/p' "$work/export.log")
[ -n "$guid" ] && grep -qF "guid=\"$guid\"" "$work/unpacked/modelDescription.xml" ||
  fail "the FMU's description does not carry the GUID export-fmu reported: $(cat "$work/export.log")"

# The same of the 3.0 FMU, marked and packed from its own folder.
for library in "${libraries3[@]}"; do
  printf 'installed-%s' "$library" >>"$prefix/$fmu3dir/$library"
done
env -u VARNHOLT_MODEL_LIBRARY "$program" export-fmu --fmi 3 --out "$work/Arm3.fmu" >"$work/export3.log" 2>&1 ||
  fail "the installed export-fmu --fmi 3 failed: $(cat "$work/export3.log")"
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as fmu:
    if fmu.testzip() is not None: sys.exit(1)
    print("\n".join(fmu.namelist()))
    fmu.extractall(sys.argv[2])
' "$work/Arm3.fmu" "$work/unpacked3" >"$work/entries3" || fail "the exported 3.0 FMU is not a whole archive"
expected=$(printf '%s\n' modelDescription.xml "${libraries3[@]/#/binaries/$platform3/}")
# (and the other platforms' that cross-builds handed to the build)
if [ -f "$prefix/$libdir/fmu3/binaries/x86_64-windows/Varnholt.dll" ]; then
  windows3=(Varnholt.dll varnholt_fmi3_instance.dll libvarnholt_host.dll Varnholt_sfun.mexw64)
  expected=$(printf '%s\n' "$expected" "${windows3[@]/#/binaries/x86_64-windows/}")
fi
if [ -f "$prefix/$libdir/fmu3/binaries/aarch64-linux/Varnholt.so" ]; then
  expected=$(printf '%s\n' "$expected" "${libraries3[@]/#/binaries/aarch64-linux/}")
fi
[ "$(cat "$work/entries3")" = "$expected" ] || fail "the 3.0 FMU's entries are $(cat "$work/entries3"), not $expected"
for library in "${libraries3[@]}"; do
  cmp -s "$work/unpacked3/binaries/$platform3/$library" "$prefix/$fmu3dir/$library" ||
    fail "the 3.0 FMU's $library is not the moved prefix's (the build tree's?)"
done

# A platform asked for whose binaries the prefix has not is refused, and
# nothing is written.
rm -rf "$prefix/$libdir/fmu/binaries/win64"
if env -u VARNHOLT_MODEL_LIBRARY "$program" export-fmu --platforms x86_64-linux,x86_64-windows \
     --out "$work/Both.fmu" >"$work/both.log" 2>&1; then
  fail "export-fmu packed x86_64-windows without its binaries"
fi
grep -q "no x86_64-windows binaries: no Varnholt.dll in $prefix/.*fmu/binaries/win64" "$work/both.log" ||
  fail "the refusal does not name the missing binaries: $(cat "$work/both.log")"
[ ! -e "$work/Both.fmu" ] || fail "a refused export wrote $work/Both.fmu"

# Without the prefix's Varnholt.so the export is refused, naming the prefix,
# rather than served from the build tree.
mv "$prefix/$fmudir/Varnholt.so" "$work/Varnholt.so"
if env -u VARNHOLT_MODEL_LIBRARY "$program" export-fmu --out "$work/Other.fmu" >"$work/no-fmu.log" 2>&1; then
  fail "export-fmu ran without the prefix's Varnholt.so"
fi
grep -qF "no Varnholt.so in $prefix/" "$work/no-fmu.log" ||
  fail "the refusal does not name the prefix: $(cat "$work/no-fmu.log")"
[ ! -e "$work/Other.fmu" ] || fail "the refused export wrote $work/Other.fmu"

# The model library it loads is the prefix's: without it the program refuses
# and names where it looked.
rm "$prefix/$libdir/Varnholt_sfun.mexa64"
if env -u VARNHOLT_MODEL_LIBRARY "$program" simulate --stop-time 0.05 --no-plot \
     --out "$work/out2" >"$work/missing.log" 2>&1; then
  fail "simulate ran without the prefix's model library"
fi
grep -qE "cannot load the model library $prefix/.*Varnholt_sfun\.mexa64" "$work/missing.log" ||
  fail "the refusal does not name the prefix's model library: $(cat "$work/missing.log")"
exit 0
