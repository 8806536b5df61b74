#!/usr/bin/env bash
# The layering check on one-file trees: each case is a file, the include it
# holds, and whether the check passes it (or the text it fails with).
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | include line | "pass" or a text the failure names
cases=(
  'model/frame/a.cpp|#include "model/shared/chart_instance.h"|pass'
  'model/chart/c1/a.cpp|#include "model/chart/charts.h"|pass'
  'cli/a.cpp|#include "fmu/fmu.h"|pass'
  'cli/a.cpp|#include "model/chart/script_text.h"|pass'
  'cli/a.cpp|#include "model/chart/charts.h"|cli/ may not include model/chart/'
  'tests/host/a.cpp|#include "model/frame/callback_bridge.h"|pass'
  'model/chart/c1/a.cpp|#include "model/frame/callback_bridge.h"|model/chart/ may not include model/frame/'
  'newfolder/a.cpp|#include "host/runtime/mx.h"|pass'
  'model/machine/a.cpp|#include "model/frame/callback_bridge.h"|model/machine/ may not include model/frame/'
  'model/linalg/a.h|#include "model/chart/charts.h"|model/linalg/ may not include model/chart/'
  'model/shared/a.h|#  include "model/blocks/blocks.h"|model/shared/ may not include model/blocks/'
  'sim/engine/a.cpp|#include "model/chart/charts.h"|sim/engine/ may not include model/chart/'
  'sim/engine/a.cpp|#include "sim/files/trace.h"|sim/engine/ may not include sim/files/'
  'sim/files/a.cpp|#include "sim/engine/block.h"|pass'
  'fmu/a.cpp|#include "cli/commands.h"|fmu/ may not include cli/'
  'host/runtime/a.cpp|#include "host/standin/default_functions.h"|host/runtime/ may not include host/standin/'
  'host/standin/a.cpp|#include "host/runtime/mx.h"|pass'
  'model/blocks/a.cpp|#include "host/standin/default_functions.h"|model/blocks/ may not include host/standin/'
  'newfolder/a.cpp|#include "model/blocks/blocks.h"|newfolder/ is not in the layering table'
  'model/blocks/a.cpp|#include "../model/linalg/linalg.h"|spell includes from the source root'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree"
  for folder in model/frame model/machine model/chart model/blocks model/linalg model/shared host/runtime host/crmath host/standin platform sim/engine sim/files fmu cli tests newfolder; do
    mkdir -p "$tree/$folder"
  done
  mkdir -p "$tree/$(dirname "$file")"
  printf '// a case\n%s\n' "$include" >"$tree/$file"
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$expected" = pass ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL $file with $include: refused: $output"
      failed=1
    fi
  elif [ $status -eq 0 ]; then
    echo "FAIL $file with $include: passed, expected: $expected"
    failed=1
  elif [[ $output != *"$file:2:"*"$expected"* ]]; then
    echo "FAIL $file with $include: said \"$output\", expected \"$expected\" at $file:2"
    failed=1
  fi
done
exit $failed
