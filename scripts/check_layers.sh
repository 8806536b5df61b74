#!/usr/bin/env bash
# The layering check: every `#include "folder/..."` in a source file names the
# file's own folder or one its folder may include (docs/layers.md, the one
# table of the layers). Any other include fails the check, named with its
# file and line. A folder the table does not know yet passes as long as it
# includes no folder of the model.
#
#   bash scripts/check_layers.sh [ROOT]     ROOT defaults to the repository
#   bash scripts/check_layers.sh --write-readme
#   bash scripts/check_layers.sh --edges [ROOT]
#
# On the repository itself the check also holds the README's copy of the
# table (between its "layers:" markers) to the table; --write-readme writes
# that copy anew. --edges also prints each pair of folders that an include
# crosses, once, as "FROM TO allowed" or "FROM TO refused" (what
# scripts/include_graph.sh draws).
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
table=$repository/docs/layers.md
readme=$repository/README.md
begin_marker='<!-- layers: begin'
end_marker='<!-- layers: end -->'

table_rows() { grep -E '^\|' "$table"; }
readme_copy() { sed -n "/^$begin_marker/,/^$end_marker/p" "$readme" | sed '1d;$d'; }

if [ "${1:-}" = --write-readme ]; then
  grep -q "^$begin_marker" "$readme" || { echo "check_layers: README.md has no \"$begin_marker\" marker" >&2; exit 1; }
  written=$(mktemp "$readme.tmp-XXXXXX")
  trap 'rm -f "$written"' EXIT
  # The rows go through the environment: awk -v would read their backslashes
  # as escapes.
  rows=$(table_rows) awk -v begin="$begin_marker" -v end="$end_marker" '
    index($0, begin) == 1 { print; print ENVIRON["rows"]; skipping = 1; next }
    index($0, end) == 1 { skipping = 0 }
    !skipping { print }' "$readme" >"$written"
  chmod --reference="$readme" "$written"
  mv "$written" "$readme"
  exit 0
fi

edges=false
if [ "${1:-}" = --edges ]; then
  edges=true
  shift
fi
root=${1:-$repository}
cd "$root"

# The table is docs/layers.md, beside this script in the repository (ROOT may
# be another tree; the table is this repository's). A row is
#   | `folder/` | part | what it holds | may include |
# where a folder may be nested (`model/frame/`).
# and the last cell's entries are the words in backquotes: folders, or one
# header that a folder may include alone; "any folder" allows everything.
[ -r "$table" ] || { echo "check_layers: cannot read the layer table $table" >&2; exit 1; }
model=()
declare -A allowed=()
while IFS='|' read -r _ folder part _ includes _; do
  folder=$(sed -E 's/^ *`([^`]*)\/` *$/\1/' <<<"$folder")
  part=$(echo $part)
  if [[ $includes == *"any folder"* ]]; then
    allowed[$folder]="*"
  else
    allowed[$folder]=$(grep -oE '`[^`]+`' <<<"$includes" | tr -d '`' | sed 's@/$@@' | paste -sd' ' || true)
  fi
  [ "$part" = model ] && model+=("$folder")
done < <(grep -E '^\| `[^`]+/` \|' "$table")
[ ${#allowed[@]} -gt 0 ] || { echo "check_layers: no rows in the layer table $table" >&2; exit 1; }

# The table's folders, longest first: a path belongs to the longest folder
# that it lies in (model/chart/c1/a.cpp to model/chart), a path the table does
# not know to its top folder.
folders=()
while IFS= read -r folder; do folders+=("$folder"); done < <(
  for folder in "${!allowed[@]}"; do echo "${#folder} $folder"; done | sort -rn | cut -d' ' -f2-)
folder_of() {  # sets `folder`
  for folder in "${folders[@]}"; do
    case $1 in "$folder"/*) return ;; esac
  done
  folder=${1%%/*}
}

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

declare -A crossed=()  # "from to" -> allowed or refused
cross() {
  if [ "$2" = refused ] || [ -z "${crossed[$1]+seen}" ]; then crossed[$1]=$2; fi
}

while IFS= read -r match; do
  file=${match%%:*}
  rest=${match#*:}
  line=${rest%%:*}
  text=${rest#*:}
  included=${text#*\"}
  included=${included%%\"*}
  case $included in
    */*) ;;
    *) continue ;;  # a file of the same folder
  esac
  if [ "${included%%/*}" = ".." ] || [ "${included%%/*}" = "." ]; then
    refuse "$file:$line: includes \"$included\": spell includes from the source root"
    continue
  fi
  folder_of "$file"; from=$folder
  folder_of "$included"; to=$folder
  [ -d "$to" ] || continue  # not a folder of ours
  [ "$to" = "$from" ] && continue
  if [ -z "${allowed[$from]+known}" ]; then
    if is_model_folder "$to"; then
      refuse "$file:$line: includes \"$included\", but $from/ is not in the layering table"
      cross "$from $to" refused
    else
      cross "$from $to" allowed
    fi
    continue
  fi
  permitted=" ${allowed[$from]} "
  case $permitted in
    " * " | *" $to "* | *" $included "*) cross "$from $to" allowed ;;
    *)
      refuse "$file:$line: $from/ may not include $to/ (\"$included\")"
      cross "$from $to" refused
      ;;
  esac
done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' \
              --exclude-dir='build*' --exclude-dir='.git' --exclude-dir='node_modules' \
              '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . | sed 's@^\./@@')

if [ "$(cd "$root" && pwd)" = "$repository" ] && [ "$(readme_copy)" != "$(table_rows)" ]; then
  refuse "README.md's layer table is not the one in docs/layers.md: bash scripts/check_layers.sh --write-readme"
fi

if $edges; then
  for pair in "${!crossed[@]}"; do echo "$pair ${crossed[$pair]}"; done | sort
fi

if [ "$failures" -ne 0 ]; then
  echo "check_layers: $failures finding(s) against the layering" >&2
  exit 1
fi
