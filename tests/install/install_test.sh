#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and simulates
# with the installed varnholt: it must find its host and model libraries in
# the moved prefix by itself (no environment, no build tree).
set -uo pipefail
cmake=$1 build=$2 bindir=$3 libdir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
for file in "$bindir/varnholt" "$libdir/libvarnholt_host.so" "$libdir/Varnholt_sfun.mexa64"; do
  [ -f "$work/first/$file" ] || fail "$file is not installed"
done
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
