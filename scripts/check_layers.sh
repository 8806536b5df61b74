#!/usr/bin/env bash
# The layering check: every `#include "folder/..."` in a source file names the
# file's own folder or one its folder may include (the table below, which the
# README's layout table shows). Any other include fails the check, named with
# its file and line. A folder the table does not know yet passes as long as
# it includes no folder of the model.
#
#   bash scripts/check_layers.sh [ROOT]     ROOT defaults to the repository
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The model, top to bottom: each layer may include the layers after it. An
# entry is a folder, or one header that a folder may include alone.
model=(frame machine chart blocks linalg shared)
declare -A allowed=(
  [frame]="machine chart blocks linalg shared host"
  [machine]="chart blocks linalg shared host"
  [chart]="blocks linalg shared host"
  [blocks]="linalg shared host"
  [linalg]="shared host"
  [shared]="host"
  [host]=""
  # Around the model, which they reach only through mexFunction.
  [sim]="host"
  # The run view draws the arm with the blocks' own link lengths.
  [view]="sim host blocks/arm_geometry.h"
  [fmu]="sim host"
  [python]="sim host"
  # The scripts' text is plain data beside each chart's tables, read by the
  # debugger and never run.
  [cli]="view fmu sim host chart/script_text.h"
  [cmake]=""
  # Tests, benchmarks and fuzz targets may reach into any layer.
  [tests]="*"
  [bench]="*"
  [fuzz]="*"
)

is_model_folder() {
  local folder
  for folder in "${model[@]}"; do [ "$folder" = "$1" ] && return 0; done
  return 1
}

failures=0
refuse() {
  echo "check_layers: $1" >&2
  failures=$((failures + 1))
}

while IFS= read -r match; do
  file=${match%%:*}
  rest=${match#*:}
  line=${rest%%:*}
  text=${rest#*:}
  included=${text#*\"}
  included=${included%%\"*}
  from=${file%%/*}
  case $included in
    */*) ;;
    *) continue ;;  # a file of the same folder
  esac
  to=${included%%/*}
  if [ "$to" = ".." ] || [ "$to" = "." ]; then
    refuse "$file:$line: includes \"$included\": spell includes from the source root"
    continue
  fi
  [ -d "$to" ] || continue  # not a folder of ours
  [ "$to" = "$from" ] && continue
  if [ -z "${allowed[$from]+known}" ]; then
    if is_model_folder "$to"; then
      refuse "$file:$line: includes \"$included\", but $from/ is not in the layering table"
    fi
    continue
  fi
  permitted=" ${allowed[$from]} "
  [ "$permitted" = " * " ] && continue
  case $permitted in
    *" $to "* | *" $included "*) ;;
    *) refuse "$file:$line: $from/ may not include $to/ (\"$included\")" ;;
  esac
done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' \
              --exclude-dir='build*' --exclude-dir='.git' --exclude-dir='node_modules' \
              '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . | sed 's@^\./@@')

if [ "$failures" -ne 0 ]; then
  echo "check_layers: $failures include(s) against the layering" >&2
  exit 1
fi
