#!/usr/bin/env bash
# No fused multiply-add in the built ARM64 code: the scalar fmadd, fmsub,
# fnmadd and fnmsub, and the vector fmla, fmls (and their widening forms) each
# round a*b+c once, where the model's arithmetic rounds the product and the sum
# apart. The probe object, compiled with contraction on, must show some: a
# check that finds nothing there would find nothing anywhere.
#   no_fused_instructions_test.sh OBJDUMP PROBE_OBJECT BINARY...
set -euo pipefail
objdump=$1 probe=$2
shift 2
fused='\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls|fmlal2?|fmlsl2?)\s'

count() { "$objdump" -d --no-show-raw-insn "$1" | grep -cE "$fused" || true; }

found=$(count "$probe")
if [ "$found" -eq 0 ]; then
  echo "the check finds no fused instruction in $probe, built to have some"
  exit 1
fi
echo "probe (contraction on): $found fused instructions"
failures=0
for binary in "$@"; do
  found=$(count "$binary")
  echo "$(basename "$binary"): $found fused instructions"
  if [ "$found" -ne 0 ]; then
    "$objdump" -d --no-show-raw-insn "$binary" | grep -E "$fused" | head -5
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
