#!/usr/bin/env bash
# The include graph of the folders, in Graphviz's dot language: a node per
# folder (the layers of docs/layers.md, filled by their part), an arrow per
# pair of folders that an #include crosses, from the including folder to the
# included one. dot draws it top down, every arrow pointing down as long as
# the graph has no cycle; a cycle is refused here, naming its folders, and
# an include the table refuses is drawn red (scripts/check_layers.sh, which
# finds the includes, names it too and makes this script fail).
#
#   bash scripts/include_graph.sh [ROOT] >includes.dot     ROOT: the repository
#   dot -Tsvg includes.dot >includes.svg                   (Debian's graphviz)
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$repository}

status=0
edges=$(bash "$repository/scripts/check_layers.sh" --edges "$root") || status=$?
[ -n "$edges" ] || { echo "include_graph: no include crosses a folder in $root" >&2; exit 1; }

# tsort refuses a graph with a cycle and names the folders on it.
if ! cycle=$(awk '{ print $1, $2 }' <<<"$edges" | tsort 2>&1 >/dev/null); then
  # The first loop tsort names: the folders after its first "loop" line.
  loop=$(awk '/loop/ { n++; next } n == 1 { sub(/^tsort: /, ""); print }' <<<"$cycle")
  echo "include_graph: the includes go round in a cycle: $(paste -sd' ' <<<"$loop" | sed 's/ / -> /g') -> $(head -1 <<<"$loop")" >&2
  exit 1
fi

# Each folder's part, from the table, for the node's colour.
declare -A part=()
while IFS='|' read -r _ folder folder_part _; do
  folder=$(sed -E 's/^ *`([^`]*)\/` *$/\1/' <<<"$folder")
  part[$folder]=$(echo $folder_part)
done < <(grep -E '^\| `[^`]+/` \|' "$repository/docs/layers.md")
declare -A colour=([model]=lightblue [host]=palegreen [platform]=khaki [engine]=lightsalmon
                   [face]=plum [development]=lightgrey)

echo 'digraph includes {'
echo '  rankdir=TB;'
echo '  node [shape=box, style=filled, fontname="sans"];'
for folder in $(awk '{ print $1; print $2 }' <<<"$edges" | sort -u); do
  echo "  \"$folder\" [fillcolor=${colour[${part[$folder]:-}]:-white}];"
done
while read -r from to verdict; do
  if [ "$verdict" = refused ]; then
    echo "  \"$from\" -> \"$to\" [color=red, penwidth=2];"
  else
    echo "  \"$from\" -> \"$to\";"
  fi
done <<<"$edges"
echo '}'
exit "$status"
