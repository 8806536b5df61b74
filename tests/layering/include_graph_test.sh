#!/usr/bin/env bash
# The include graph: the repository's is drawn with no cycle (so dot draws
# every arrow down), a tree whose includes go round is refused naming the
# cycle, and an include the table refuses is drawn red.
set -uo pipefail
graph=$1 root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}

drawn=$(bash "$graph" "$root" 2>"$work/err") || fail "the repository's graph is refused: $(cat "$work/err")"
[[ $drawn == "digraph includes {"* ]] || fail "no dot graph: $drawn"
grep -qxF '  "sim/files" -> "sim/engine";' <<<"$drawn" || fail "no arrow from sim/files to sim/engine: $drawn"

# sim/engine and sim/files include each other: a cycle, and the engine's
# include is one the table refuses.
mkdir -p "$work/tree/sim/engine" "$work/tree/sim/files"
echo '#include "sim/files/a.h"' >"$work/tree/sim/engine/a.cpp"
echo '#include "sim/engine/a.h"' >"$work/tree/sim/files/a.h"
touch "$work/tree/sim/engine/a.h"
if bash "$graph" "$work/tree" >"$work/out" 2>"$work/err"; then
  fail "a cycle was drawn: $(cat "$work/out")"
fi
grep -qF "the includes go round in a cycle: sim/engine -> sim/files -> sim/engine" "$work/err" ||
  fail "the cycle is not named: $(cat "$work/err")"

# Without the cycle the refused include is drawn, red, and still fails.
rm "$work/tree/sim/files/a.h"
touch "$work/tree/sim/files/a.h"
if bash "$graph" "$work/tree" >"$work/out" 2>"$work/err"; then fail "a refused include passed"; fi
grep -qxF '  "sim/engine" -> "sim/files" [color=red, penwidth=2];' "$work/out" ||
  fail "the refused include is not drawn red: $(cat "$work/out")"
exit $failed
