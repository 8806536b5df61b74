#!/usr/bin/env bash
# The main job: installs what is missing, builds the varnholt program and the
# model library in build/, and simulates the arm's closed tracking loop.
# Arguments go to `varnholt simulate` (see `build/varnholt simulate --help`);
# the outputs go to out/ unless --out says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${VARNHOLT_BUILD_DIR:-build}
cmake -S . -B "$build" ${VARNHOLT_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)" --target varnholt >/dev/null
status=0
"$build/varnholt" simulate "$@" || status=$?
case $status in
  0) echo "The trace (CSV), the MAT file and the plot are listed above (default: out/trace.csv, out/trace.mat, out/plot.png)." ;;
  2) ;;  # usage error: the program has said what was wrong
  *) echo "The simulation did not finish (exit code $status); see the message above." >&2 ;;
esac
exit $status
