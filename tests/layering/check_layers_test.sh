#!/usr/bin/env bash
# The layering check on one-file trees: each case is a file, the include it
# holds, and whether the check passes it (or the text it fails with).
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | include line | "pass" or a text the failure names
cases=(
  'frame/a.cpp|#include "shared/chart_instance.h"|pass'
  'chart/c1/a.cpp|#include "chart/charts.h"|pass'
  'cli/a.cpp|#include "fmu/fmu.h"|pass'
  'cli/a.cpp|#include "chart/script_text.h"|pass'
  'cli/a.cpp|#include "chart/charts.h"|cli/ may not include chart/'
  'tests/host/a.cpp|#include "frame/callback_bridge.h"|pass'
  'newfolder/a.cpp|#include "host/mx.h"|pass'
  'machine/a.cpp|#include "frame/callback_bridge.h"|machine/ may not include frame/'
  'linalg/a.h|#include "chart/charts.h"|linalg/ may not include chart/'
  'shared/a.h|#  include "blocks/blocks.h"|shared/ may not include blocks/'
  'sim/a.cpp|#include "chart/charts.h"|sim/ may not include chart/'
  'fmu/a.cpp|#include "cli/commands.h"|fmu/ may not include cli/'
  'newfolder/a.cpp|#include "blocks/blocks.h"|newfolder/ is not in the layering table'
  'blocks/a.cpp|#include "../linalg/linalg.h"|spell includes from the source root'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree"
  for folder in frame machine chart blocks linalg shared host sim fmu cli tests newfolder; do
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
